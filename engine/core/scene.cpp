/*
 * Keeps a scene's tree and the lifetime of its objects. One unordered list owns them; the root and
 * child lists hold raw pointers into it. Creating and attaching settle the activity flags first
 * and gather the components that changed, then hand these to the world. Destroyed objects leave
 * the tree first, and their memory goes later, when the owning list is swept.
 */
#include "engine/core/scene.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"

#include <algorithm>

namespace iw {

Scene::Scene(World& world, std::string sceneName) : name(std::move(sceneName)), owner(&world) {}

Scene::~Scene() {
    // A scene dropped without the world's destruction pass (a detached prefab or a failed
    // load) never ran hooks, so its objects simply go.
    rootList.clear();
    objects.clear();
}

SceneObject& Scene::createObject(std::string objectName, SceneObject* parent) {
    IW_ASSERT(!parent || !parent->queuedForDestroy,
              str("cannot create ", objectName, " under ", parent->path(),
                  ": it is being destroyed").c_str());
    auto obj = std::make_unique<SceneObject>(*this, std::move(objectName));
    SceneObject& ref = *obj;
    // The index the object is about to take, so it is read before the push. removeDestroyed uses
    // it to find the object without a search.
    ref.objectSlot = objects.size();
    objects.push_back(std::move(obj));
    ++hierarchyChanges;
    if (parent) {
        IW_ASSERT(&parent->scene() == this, "parent lives in another scene");
        ref.parentObj = parent;
        parent->kids.push_back(&ref);
    } else {
        rootList.push_back(&ref);
    }
    // A root counts as having an active parent just when the scene is attached, so objects made in
    // a detached scene stay inactive.
    bool parentActive = parent ? parent->activeInTree : isAttached;
    std::vector<Component*> on, off;
    ref.refreshTree(parentActive, on, off);
    owner->activate(on);
    return ref;
}

void Scene::reparent(SceneObject& obj, SceneObject* newParent) {
    ++hierarchyChanges;
    // Relinks only, placing the object last among its new siblings; checks, pose and activity are
    // left to setParent.
    auto& from = obj.parentObj ? obj.parentObj->kids : rootList;
    std::erase(from, &obj);
    obj.parentObj = newParent;
    (newParent ? newParent->kids : rootList).push_back(&obj);
    obj.transform().invalidate();
}

void Scene::detach(SceneObject& obj) {
    ++hierarchyChanges;
    std::erase(obj.parentObj ? obj.parentObj->kids : rootList, &obj);
    obj.parentObj = nullptr;
    obj.transform().invalidate();
}

namespace {

struct ClonePair {
    const SceneObject* from;
    SceneObject* to;
};

void cloneTree(Scene& scene, const SceneObject& from, SceneObject* parent, bool active,
               std::vector<ClonePair>& pairs, RefRemap& remap, std::string name) {
    SceneObject& to = scene.createObject(std::move(name), parent);
    // Must come before addComponent, which runs onCreate at once on an active object.
    to.setActive(active);
    to.tag = from.tag;
    to.layer = from.layer;
    Transform& t = to.transform();
    t.setLocalPosition(from.transform().localPosition());
    t.setLocalRotation(from.transform().localRotation());
    t.setLocalScale(from.transform().localScale());
    remap.map[from.anchor().get()] = to.anchor();
    remap.map[from.transform().anchor().get()] = t.anchor();
    pairs.push_back({&from, &to});
    for (const auto& c : from.components()) {
        // createObject already made the Transform. The rest are added in template order, so
        // component i of the copy matches component i of the template, as cloneInactive needs.
        if (&c->type() == &TypeInfo::of<Transform>()) continue;
        Component& copy = to.addComponent(c->type());
        copy.setEnabled(c->enabled());
        remap.map[c->anchor().get()] = copy.anchor();
    }
    for (auto* k : from.children()) cloneTree(scene, *k, &to, k->activeSelf(), pairs, remap, k->name);
}

}  // namespace

SceneObject& Scene::cloneInactive(const SceneObject& tmpl, SceneObject* parent) {
    // Built inactive so that no hook sees a half-copied subtree, and at the root, moved under
    // the parent last: a parent inside the template would otherwise see the copy copy itself.
    std::vector<ClonePair> pairs;
    RefRemap remap;
    cloneTree(*this, tmpl, nullptr, false, pairs, remap, tmpl.name + "(Clone)");
    if (parent) pairs.front().to->setParent(parent, false);
    // Fields are copied once the whole tree exists, since one may refer to something cloned later.
    // Index 0 is the Transform, whose pose cloneTree has set.
    for (const auto& [from, to] : pairs) {
        const auto& src = from->components();
        const auto& dst = to->components();
        for (size_t i = 1; i < src.size(); ++i) {
            for (const auto& f : src[i]->type().fields) f.copy(dst[i].get(), src[i].get(), remap);
        }
    }
    return *pairs.front().to;
}

SceneObject& Scene::instantiate(const SceneObject& tmpl, SceneObject* parent) {
    SceneObject& root = cloneInactive(tmpl, parent);
    root.setActive(tmpl.activeSelf());
    return root;
}

SceneObject& Scene::instantiate(const SceneObject& tmpl, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    SceneObject& root = cloneInactive(tmpl, parent);
    // Set while the copy is inactive, so creation hooks see the final pose.
    root.transform().setPositionAndRotation(position, rotation);
    root.setActive(tmpl.activeSelf());
    return root;
}

SceneObject* Scene::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        SceneObject* o = findPath(nameOrPath, false);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    SceneObject* found = nullptr;
    visit([&](SceneObject& o) {
        if (!found && o.name == nameOrPath) found = &o;
    }, false);
    return found;
}

SceneObject* Scene::findPath(std::string_view path, bool includeInactive) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto* r : rootList) {
        if (r->name != rootName || r->destroyed()) continue;
        // For "A/B/C", root "A" is asked for "B/C". Roots may share a name, so a miss or an
        // unwanted inactive hit moves on to the next one.
        SceneObject* o = slash == std::string_view::npos ? r : r->findPath(path.substr(slash + 1));
        if (o && (includeInactive || o->activeInHierarchy())) return o;
    }
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    visit([&](SceneObject& o) {
        if (!found && o.tag == tag) found = &o;
    }, false);
    return found;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    visit([&](SceneObject& o) {
        if (o.tag == tag) out.push_back(&o);
    }, false);
    return out;
}

void Scene::visit(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        // Returning here skips the whole subtree, as nothing below an inactive object is active.
        if (o.destroyed() || (!includeInactive && !o.activeInHierarchy())) return;
        fn(o);
        for (auto* k : o.children()) walk(*k);
    };
    for (auto* r : rootList) walk(*r);
}

void Scene::attach() {
    IW_ASSERT(!isAttached, "scene attached twice");
    // Set before hooks run, so that roots they create become active too.
    isAttached = true;
    std::vector<Component*> on, off;
    for (auto* r : rootList) r->refreshTree(true, on, off);
    owner->activate(on);
}

void Scene::destroyAllNow() {
    // Detached first: objects that hooks make while the scene goes stay inert (no hooks, no
    // sequences or calls) and are dropped with it.
    isAttached = false;
    // A copy, because hooks may change the root list during the loop; they may also destroy a
    // later root, hence the test.
    auto roots = rootList;
    for (auto* r : roots)
        if (!r->destroyed()) owner->destroyNow(*r, true);
    // Must precede removeDestroyed, which frees the objects this test reads.
    std::erase_if(rootList, [](SceneObject* o) { return o->destroyed(); });
    removeDestroyed();
}

void Scene::removeDestroyed() {
    // The last object takes the slot of each one that goes, so this costs what was destroyed.
    for (SceneObject* o : gone) {
        size_t at = o->objectSlot;
        IW_ASSERT(at < objects.size() && objects[at].get() == o, "object list out of step");
        // With five objects and slot 1 going, the object in slot 4 moves to slot 1, which frees
        // the old one, and its stored slot becomes 1. An object already last is just popped.
        if (at + 1 != objects.size()) {
            objects[at] = std::move(objects.back());
            objects[at]->objectSlot = at;
        }
        objects.pop_back();
    }
    gone.clear();
}

}  // namespace iw
