/*
 * Binds the references read from the file to built objects and components, then checks the
 * components' bindings. resolveOne finds the object in the reference's scope and sets the anchor;
 * a target inside an unbuilt part is parked on that part by waitForPart rather than refused.
 * checkBindings reads those parked lists, so it has to run after the references were resolved.
 */
#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

void SceneBuilder::Impl::resolveOne(const PendingRef& p) {
    // Only component targets are split at the type: "Fleet/Boat:Gun[1]" gives the object path
    // "Fleet/Boat" and the key Gun with index 1. For other targets the whole text is the object
    // path.
    std::string objectPart = p.path;
    ComponentKey key;
    bool named =
        p.target.kind == RefTarget::Kind::Component && splitComponentPath(p.path, objectPart, key);
    SceneObject* obj = findInScope(*p.scope, objectPart);
    if (!obj && waitForPart(p, unbuiltOnPath(*p.scope, objectPart))) return;
    if (!obj) fail(textOf(p.place) + "the reference \"" + p.path + "\" resolves to nothing");
    // The root exists but is still empty, so its users are noted and checkBindings leaves them
    // alone.
    if (Part* part = unbuiltPart(obj)) part->rootUsers.push_back(p.owner);
    switch (p.target.kind) {
    case RefTarget::Kind::Object: p.ref->setAnchor(obj->anchor()); break;
    case RefTarget::Kind::Transform: p.ref->setAnchor(obj->transform().anchor()); break;
    case RefTarget::Kind::Component: {
        // A path without a type takes the first component the field can hold.
        if (!named) key = {p.target.type->name, 0};
        Component* c = named ? findComponent(*obj, key) : firstInstance(*obj, *p.target.type);
        if (!c && waitForPart(p, unbuiltPart(obj))) return;
        if (!c)
            fail(textOf(p.place) + "the reference \"" + p.path + "\" resolves to nothing (no component " +
                 key.text() + " there)");
        // Can only fail for a named type, since firstInstance has already tested the other case.
        if (!p.target.type->isInstance(*c))
            fail(textOf(p.place) + "the reference \"" + p.path + "\" is a " + c->type().name +
                 ", the field takes a " + p.target.type->name);
        p.ref->setAnchor(c->anchor());
        break;
    }
    }
}

Component* SceneBuilder::Impl::firstInstance(const SceneObject& obj, const TypeInfo& type) {
    for (const auto& c : obj.components())
        if (!c->destroyed() && type.isInstance(*c)) return c.get();
    return nullptr;
}

// In a prefab the first segment must be the root's own name: with root Boat, "Boat/Hull" searches
// the root's children for Hull, "Boat" is the root itself and "Boat[1]" finds nothing.
SceneObject* SceneBuilder::Impl::findInScope(const Scope& scope, const std::string& path) {
    std::vector<PathSegment> segments = splitObjectPath(path);
    if (scope.scene) return findObject(scene->roots(), segments);
    const PathSegment& first = segments.front();
    if (first.name != scope.rootName || first.index != 0) return nullptr;
    segments.erase(segments.begin());
    return segments.empty() ? scope.root : findObject(scope.root->children(), segments);
}

bool SceneBuilder::Impl::waitForPart(const PendingRef& p, Part* part) {
    if (part) part->waiting.push_back(p);
    return part;
}

void SceneBuilder::Impl::checkBindings() {
    // A call into a part left unbuilt, or to its empty root, has no target yet: a load that
    // builds the part checks it.
    std::unordered_set<const Component*> waiting;
    for (const Part& part : parts) {
        if (part.built) continue;
        for (const PendingRef& p : part.waiting) waiting.insert(p.owner);
        waiting.insert(part.rootUsers.begin(), part.rootUsers.end());
    }
    std::vector<const SceneObject*> todo;
    for (const SceneObject* r : scene->roots()) todo.push_back(r);
    while (!todo.empty()) {
        const SceneObject* obj = todo.back();
        todo.pop_back();
        for (const auto& c : obj->components()) {
            if (!c->type().checkBindings || waiting.contains(c.get())) continue;
            if (std::string e = c->type().checkBindings(*c); !e.empty())
                fail(file + ": object " + obj->path() + ", component " + c->type().name + ": " + e);
        }
        for (const SceneObject* kid : obj->children()) todo.push_back(kid);
    }
}

}  // namespace iw
