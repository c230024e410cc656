/*
 * Implements a scene node: its place in the tree, its activity and its components. An object is
 * active when its own flag and its parent's activity both hold and its destruction has not begun.
 * Changes to flag or parent update the cached result down the subtree first, then pass the
 * affected components to the world, so hooks meet a settled tree.
 */
#include "engine/core/scene_object.h"

#include "engine/core/assert.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace iw {

// Wires the Transform up by hand, with no hooks, and puts it first in the component list; cloning
// relies on that position.
SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), owner(&scene) {
    anchorPtr->object = this;
    auto t = std::make_unique<Transform>();
    t->owner = this;
    t->info = &TypeInfo::of<Transform>();
    t->anchorPtr->component = t.get();
    xform = t.get();
    comps.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Anchors are shared and can outlive the object, so they are nulled to let their holders see
    // that it is gone.
    for (auto& c : comps) c->anchorPtr->component = nullptr;
    anchorPtr->object = nullptr;
}

void SceneObject::setActive(bool on) {
    if (activeFlag == on) return;
    activeFlag = on;
    bool parentActive = parentObj ? parentObj->activeInTree : owner->attached();
    std::vector<Component*> turnedOn, turnedOff;
    refreshTree(parentActive, turnedOn, turnedOff);
    World& w = owner->world();
    w.deactivate(turnedOff);
    w.activate(turnedOn);
}

void SceneObject::refreshTree(bool parentActive, std::vector<Component*>& turnedOn,
                              std::vector<Component*>& turnedOff) {
    bool now = parentActive && activeFlag && !queuedForDestroy;
    // Children depend on this object's result alone, so if it is unchanged the subtree is too. One
    // call therefore fills just one of the two lists, parents before children.
    if (now == activeInTree) return;
    activeInTree = now;
    for (auto& c : comps) (now ? turnedOn : turnedOff).push_back(c.get());
    for (auto* k : kids) k->refreshTree(now, turnedOn, turnedOff);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parentObj) return;
    IW_ASSERT(!queuedForDestroy, str("cannot move ", path(), ": it is being destroyed").c_str());
    IW_ASSERT(!newParent || !newParent->queuedForDestroy,
              str("cannot move ", path(), " under ", newParent->path(),
                  ": it is being destroyed").c_str());
    for (SceneObject* p = newParent; p; p = p->parentObj)
        IW_ASSERT(p != this, "an object cannot become its own descendant");
    IW_ASSERT(!newParent || &newParent->scene() == owner, "parent lives in another scene");
    // Read before the move, since the world pose depends on the parent chain.
    Vec3 pos = xform->position();
    Quat rot = xform->rotation();
    Vec3 scale = xform->lossyScale();
    owner->reparent(*this, newParent);
    if (keepWorldPose) {
        xform->setPositionAndRotation(pos, rot);
        Vec3 parentScale = newParent ? newParent->transform().lossyScale() : Vec3(1);
        Vec3 local = xform->localScale();
        // World scale 3 under a parent scale of 2 gives local 1.5. An axis where the parent's
        // scale is near zero keeps its local value, avoiding the division.
        for (int i = 0; i < 3; ++i)
            if (std::abs(parentScale[i]) > 1e-6f) local[i] = scale[i] / parentScale[i];
        xform->setLocalScale(local);
    }
    bool parentActive = newParent ? newParent->activeInTree : owner->attached();
    std::vector<Component*> turnedOn, turnedOff;
    refreshTree(parentActive, turnedOn, turnedOff);
    owner->world().deactivate(turnedOff);
    owner->world().activate(turnedOn);
}

SceneObject* SceneObject::findChild(std::string_view childName) const {
    for (auto* k : kids)
        if (k->name == childName) return k;
    return nullptr;
}

SceneObject* SceneObject::findPath(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Follows the first child of that name without backtracking. "a/b" takes "a", then "b"; an
        // empty path gives this object.
        at = at->findChild(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    return parentObj ? parentObj->path() + "/" + name : name;
}

Component& SceneObject::addComponent(const TypeInfo& type) {
    IW_ASSERT(type.create, "component type cannot be created (abstract)");
    IW_ASSERT(!queuedForDestroy,
              str("cannot add ", type.name, " to ", path(), ": it is being destroyed").c_str());
    std::unique_ptr<Component> c = type.create();
    c->owner = this;
    c->info = &type;
    c->anchorPtr->component = c.get();
    Component& ref = *c;
    comps.push_back(std::move(c));
    // On an inactive object no hook runs yet; refreshTree hands the component to the world once
    // the object becomes active. The reference stays valid if onCreate adds components, because
    // the list holds pointers.
    if (activeInTree) {
        World::HookScope hooks(owner->world());
        ref.created = true;
        ref.onCreate();
        owner->world().updateLiveness(ref);
    }
    return ref;
}

void SceneObject::sendMessage(std::string_view method, const Arg& arg) {
    if (!activeInTree) return;
    // The count is fixed and access is by index, so a method may add components: the list can
    // reallocate, and the new ones miss this message.
    size_t n = comps.size();
    for (size_t i = 0; i < n; ++i) comps[i]->call(method, arg);
}

void SceneObject::visitTree(const std::function<void(const SceneObject&)>& fn,
                            bool includeInactive) const {
    if (!includeInactive && !activeInTree) return;
    fn(*this);
    for (auto* k : kids) k->visitTree(fn, includeInactive);
}

}  // namespace iw
