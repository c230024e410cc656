// A node of the scene: name, tag, layer, active flag, a transform, components and children.
// The scene owns objects; an object owns its components and its children.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace iw {

class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Scene& scene() const { return *owner; }
    Transform& transform() const { return *xform; }
    const AnchorPtr& anchor() const { return anchorPtr; }
    bool destroyed() const { return !anchorPtr->object; }
    bool compareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const { return activeInTree; }
    // Cascades onEnable/onDisable through the subtree whose activity changes, at once.
    void setActive(bool on);

    SceneObject* parent() const { return parentObj; }
    const std::vector<SceneObject*>& children() const { return kids; }
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    SceneObject* findChild(std::string_view childName) const;  // direct children
    SceneObject* findPath(std::string_view path) const;        // "a/b/c" below this object
    std::string path() const;                                  // from the scene root

    template <class T>
    T& addComponent() {
        return static_cast<T&>(addComponent(TypeInfo::of<T>()));
    }
    Component& addComponent(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }

    // Lookups find disabled components too; the children and parent searches visit active
    // objects only unless includeInactive is set (this object is always visited).
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Calls fn(T&) for each component of type T on this object, without building a list.
    template <class T, class F>
    void forEachComponent(F&& fn) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;

    // Runs every component method of that name on this object; nobody exposing it is fine.
    void sendMessage(std::string_view method, const Arg& arg = {});

private:
    friend class Scene;
    friend class World;
    friend class Transform;
    friend class Component;

    void refreshTree(bool parentActive, std::vector<Component*>& turnedOn,
                     std::vector<Component*>& turnedOff);
    void visitTree(const std::function<void(const SceneObject&)>& fn, bool includeInactive) const;

    Scene* owner;
    Transform* xform = nullptr;
    AnchorPtr anchorPtr = std::make_shared<Anchor>();
    SceneObject* parentObj = nullptr;
    std::vector<SceneObject*> kids;
    std::vector<std::unique_ptr<Component>> comps;
    size_t objectSlot = 0;  // in the scene's object list
    bool activeFlag = true;
    bool activeInTree = false;
    bool queuedForDestroy = false;  // its destruction has begun: the tree below it is fixed
};

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : comps)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    forEachComponent<T>([&](T& t) { out.push_back(&t); });
    return out;
}

template <class T, class F>
void SceneObject::forEachComponent(F&& fn) const {
    for (auto& c : comps)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) fn(*t);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInTree) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* k : kids) {
        if (!includeInactive && !k->activeInTree) continue;
        if (auto* t = k->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visitTree([&](const SceneObject& o) {
        for (auto* t : o.getComponents<T>()) out.push_back(t);
    }, includeInactive);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parentObj) {
        if (!includeInactive && !o->activeInTree) continue;
        if (auto* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

}  // namespace iw
