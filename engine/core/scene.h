// A loaded scene: the objects it owns, in root order, and scene-wide searches. Only the
// world's current scene is attached: its objects receive hooks. A scene being built (a load
// in progress, a prefab) is detached and inert until it is attached.
#pragma once

#include "engine/core/scene_object.h"

#include <memory>
#include <string>
#include <vector>

namespace iw {

class World;

class Scene {
public:
    explicit Scene(World& world, std::string name = "");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::string name;
    int buildIndex = -1;

    // The roots of parts of the scene file built only on demand that its load left unbuilt
    // (empty and inactive objects). Such a scene is not written back: it is not all there.
    std::vector<Ref<SceneObject>> unbuiltParts;

    World& world() const { return *owner; }
    bool attached() const { return isAttached; }

    // New objects are active; under an inactive parent they stay inactive in the hierarchy.
    SceneObject& createObject(std::string objectName, SceneObject* parent = nullptr);
    // Copies a template subtree (from any scene) into this one. References inside the subtree
    // point at the copies; references outside stay. The copy keeps the template's active flag.
    SceneObject& instantiate(const SceneObject& tmpl, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& tmpl, SceneObject* parent = nullptr);

    // While the scene unloads, it may still list roots already destroyed; searches skip them.
    const std::vector<SceneObject*>& roots() const { return rootList; }
    // Changes whenever an object of this scene is created, destroyed or gets a new parent.
    uint64_t hierarchyVersion() const { return hierarchyChanges; }
    size_t objectCount() const { return objects.size(); }

    // Searches visit objects in tree order (roots, then depth first).
    SceneObject* find(std::string_view nameOrPath) const;  // active objects only
    SceneObject* findPath(std::string_view path, bool includeInactive = true) const;
    SceneObject* findWithTag(std::string_view tag) const;  // active objects only
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findFirst(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const;

    void visit(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;

private:
    friend class World;
    friend class SceneObject;

    SceneObject& cloneInactive(const SceneObject& tmpl, SceneObject* parent);
    void attach();                   // activates the roots: creation, then enable hooks
    void destroyAllNow();            // disable and destroy hooks for every object
    void removeDestroyed();          // drops objects the world has destroyed
    void reparent(SceneObject& obj, SceneObject* newParent);
    void detach(SceneObject& obj);   // takes a destroyed object out of its parent's list

    World* owner;
    bool isAttached = false;
    uint64_t hierarchyChanges = 0;
    std::vector<std::unique_ptr<SceneObject>> objects;  // in no order; each knows its slot
    std::vector<SceneObject*> rootList;
    std::vector<SceneObject*> gone;  // destroyed, to be dropped
};

template <class T>
T* Scene::findFirst(bool includeInactive) const {
    T* found = nullptr;
    for (auto* r : rootList) {
        if (r->destroyed() || (!includeInactive && !r->activeInHierarchy())) continue;
        found = r->getComponentInChildren<T>(includeInactive);
        if (found) break;
    }
    return found;
}

template <class T>
std::vector<T*> Scene::findAll(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* r : rootList) {
        if (r->destroyed()) continue;
        auto part = r->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace iw
