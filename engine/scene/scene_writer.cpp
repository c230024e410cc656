/*
 * Turns a scene into the JSON text that the loader reads. saveScene first refuses a scene with
 * unbuilt parts, then a Saver walks the objects from the roots down, skipping destroyed ones.
 * Saver is also the sink given to json::writeFields, which is how references inside fields reach
 * its reference method and become paths. Default values are left out, and an error anywhere makes
 * the result an error without text.
 */
#include "engine/core/world.h"
#include "engine/scene/json_codec.h"
#include "engine/scene/object_path.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_file.h"

namespace iw {

using json::Json;

namespace {

class Saver : public json::WriteSink {
public:
    Saver(const Scene& scene, const Project& project) : scene(scene), project(project) {}

    std::string error;

    Json document() {
        Json objects = Json::array();
        for (SceneObject* root : scene.roots())
            if (!root->destroyed()) objects.push_back(object(*root));
        return Json{{"objects", std::move(objects)}};
    }

    // An empty reference gives null. One into another scene has no path here, so it gives null too
    // but sets problem, which component turns into an error. A component target reads like
    // "Fleet/Boat:Gun[1]"; object and transform targets are the object path alone.
    Json reference(const RefBase& ref, const RefTarget& target, std::string& problem) override {
        if (ref.empty()) return nullptr;
        const Anchor& a = *ref.anchor();
        const SceneObject& obj = a.component ? a.component->object() : *a.object;
        if (&obj.scene() != &scene) {
            if (problem.empty())
                problem = "refers to " + obj.path() + ", which is not in this scene";
            return nullptr;
        }
        if (target.kind != RefTarget::Kind::Component) return objectPath(obj);
        return objectPath(obj) + ":" + componentKey(*a.component).text();
    }

private:
    Json object(const SceneObject& o) {
        // Paths are split at '/', so a reference could not find such an object again. The walk
        // goes on after fail, and saveScene then drops the document.
        if (o.name.find('/') != std::string::npos)
            fail(o, "the name holds a '/', which paths cannot name");
        Json out = Json::object();
        out["name"] = o.name;
        if (o.tag != "Untagged") out["tag"] = o.tag;
        if (o.layer != 0) {
            const std::string& name = project.layerName(o.layer);
            // A layer without a name in the project is written as its number.
            out["layer"] = name.empty() ? Json(o.layer) : Json(name);
        }
        if (!o.activeSelf()) out["active"] = false;
        if (Json t = transform(o.transform()); !t.empty()) out["transform"] = std::move(t);
        Json comps = Json::array();
        for (const auto& c : o.components()) {
            // The transform has its own key, written above, so it is left out of this list.
            if (&c->type() == &TypeInfo::of<Transform>() || c->destroyed()) continue;
            comps.push_back(component(o, *c));
        }
        if (!comps.empty()) out["components"] = std::move(comps);
        Json kids = Json::array();
        for (SceneObject* k : o.children())
            if (!k->destroyed()) kids.push_back(object(*k));
        if (!kids.empty()) out["children"] = std::move(kids);
        return out;
    }

    // Compares the values in their written form. At position 0, rotation 0 and scale 1 the result
    // is empty and object omits it; a position of (3, 0, 0) alone writes just "position".
    static Json transform(const Transform& t) {
        Json out = Json::object();
        auto vec = [](Vec3 v) {
            return Json::array({json::number(v.x), json::number(v.y), json::number(v.z)});
        };
        Json zero = vec(Vec3(0));
        if (Json p = vec(t.localPosition()); p != zero) out["position"] = std::move(p);
        if (Json r = json::euler(t.localRotation()); r != zero) out["rotation"] = std::move(r);
        if (Json s = vec(t.localScale()); s != vec(Vec3(1))) out["scale"] = std::move(s);
        return out;
    }

    Json component(const SceneObject& o, Component& c) {
        Json out = Json::object();
        out["type"] = c.type().name;
        if (!c.enabled()) out["enabled"] = false;
        std::string problem;
        Json fields = json::writeFields(&c, c.type().fields, *this, problem);
        if (!problem.empty()) fail(o, "component " + componentKey(c).text() + ": " + problem);
        if (!fields.empty()) out["fields"] = std::move(fields);
        return out;
    }

    // Keeps the first error; later ones are ignored.
    void fail(const SceneObject& o, const std::string& what) {
        if (error.empty()) error = "object " + o.path() + ": " + what;
    }

    const Scene& scene;
    const Project& project;
};

}  // namespace

SaveResult saveScene(const Scene& scene) {
    // Written out, an unbuilt part would read back as an empty object, its prefab lost.
    for (const Ref<SceneObject>& part : scene.unbuiltParts)
        if (part)
            return {"", "scene " + scene.name + ": object " + part->path() +
                            ": a part built on demand was never built, so the scene cannot "
                            "be written whole"};
    // Declared before the Saver, which keeps a reference to the project it is given.
    Project fallback;
    const Project* project = scene.world().service<Project>();
    Saver saver(scene, project ? *project : fallback);
    Json doc = saver.document();
    if (!saver.error.empty()) return {"", "scene " + scene.name + ": " + saver.error};
    return {json::dump(doc), ""};
}

}  // namespace iw
