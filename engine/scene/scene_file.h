// Scene and prefab files: JSON under assets/ read through the engine's reflection into a
// detached scene, and scenes written back. A file that is not valid is refused whole, with a
// message naming the file, the place (object path, component and field) and what is wrong.
//
//   {"objects": [
//     {"name": "Fleet", "tag": "Enemy", "layer": "Water", "active": true,
//      "transform": {"position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"type": "Gun", "enabled": true,
//                      "fields": {"damage": 5, "target": "Fleet/Boat:Health"}}],
//      "children": [
//        {"prefab": "prefabs/boat.json", "name": "Boat", "transform": {"position": [3, 0, 0]},
//         "overrides": [{"path": "Hull", "component": "Gun", "fields": {"damage": 9}}]}]}]}
//
// Every key but "name" may be left out. Rotations are Euler degrees; layers a name from
// project.json or a number; fields go by the names the type's describe() gives them. A
// reference is a path from the file's roots ("Fleet/Boat" for an object or transform,
// "Fleet/Boat:Gun" or "Fleet/Boat:Gun[1]" for a component; a component reference without
// ":Type" takes the field's type); inside a prefab, paths start at the prefab's root. An
// asset field is a path under assets/. A prefab file holds exactly one root object; an
// instance may rename and place it and override fields of its objects by path from its root
// ("" for the root itself); the outermost instance's value wins.
//
// An instance written in the scene file with "onDemand": true (and "active": false and its own
// "name") is built only when the load's chooser asks for it: until then only its root exists,
// with the entry's name, tag, layer and transform, and references into its inside stay empty.
// Built, it is what a full load makes of it, and references into it are bound.
#pragma once

#include "engine/core/scene.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class World;

struct LoadResult {
    std::unique_ptr<Scene> scene;  // detached; attach it with World::replaceScene
    std::string error;             // empty on success
};

struct SaveResult {
    std::string text;
    std::string error;  // empty on success
};

// The on-demand parts of a scene being loaded, for the chooser of that load.
class OnDemandParts {
public:
    virtual ~OnDemandParts() = default;
    // The roots of the parts not built yet, in file order.
    virtual std::vector<SceneObject*> unbuilt() const = 0;
    // Builds the part whose root is `root`; nothing to do for an object that is not the root
    // of an unbuilt part. False once the load has failed (a broken prefab), with its error.
    virtual bool build(SceneObject& root) = 0;
};

// Asked once per load that has on-demand parts, after the rest of the scene is built and its
// references placed, before anything of it runs; builds what the scene will use.
using PartChooser = std::function<void(Scene& scene, OnDemandParts& parts)>;
// The chooser that builds every part, as a full load: for checks and measurements.
void buildEveryPart(Scene& scene, OnDemandParts& parts);

// The world needs an AssetStore (prefabs and assets come from its folder); tags and layers
// come from its Project, or the built-in table when it has none.
LoadResult loadScene(World& world, std::string_view path, const PartChooser& choose = {});
// Loads a text as if it were the file `fileName`.
LoadResult loadSceneText(World& world, std::string_view text, std::string_view fileName,
                         const PartChooser& choose = {});

// Prefab instances are written out as the objects they made. A scene with an on-demand part
// that its load left unbuilt is refused: it is not all there.
SaveResult saveScene(const Scene& scene);

// One load cut into steps, for loads spread over frames: the first step reads and parses the
// file, each next one builds a slice of objects, the last resolves references and has the
// chooser build the on-demand parts it wants.
class SceneBuilder {
public:
    SceneBuilder(World& world, std::string path, PartChooser choose = {});
    static std::unique_ptr<SceneBuilder> fromText(World& world, std::string text,
                                                  std::string fileName,
                                                  PartChooser choose = {});
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Runs one step; returns true once the load has finished or failed.
    bool step(size_t maxObjects = 64);
    void finish();  // runs every step left
    bool done() const;
    bool failed() const { return !error().empty(); }
    const std::string& error() const;
    // Rises from 0 to 1, reached when the scene is ready.
    float progress() const;
    // The built scene, once done without error; the builder gives it away once.
    std::unique_ptr<Scene> take();

private:
    struct Impl;
    explicit SceneBuilder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace iw
