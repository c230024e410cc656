/*
 * Loads a scene from JSON text into a world and checks the render components that come out, then
 * saves it and loads it again. The fixture prepares what loading needs: an asset store with one
 * material file, the registered render types and a project that knows the tags and layers. A
 * loaded scene comes back in a LoadResult and takes effect on the world when replaceScene() makes
 * it the current one.
 */
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_types.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_file.h"

#include "tests/engine/render/render_world.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace iw {
namespace {

namespace fs = std::filesystem;

// A harbour as a scene file writes it: every render component with fields of each kind.
constexpr const char* kHarbour = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 5, -10]},
   "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "rect": [0, 0, 1, 1],
                   "clearFlags": "SolidColor", "backgroundColor": [0, 0.2, 0.4, 1]}}]},
  {"name": "Lamp", "components": [{"type": "Light", "fields": {"type": "Spot", "spotAngle": 90,
                                   "range": 10, "color": [1, 0.9, 0.7, 1]}}]},
  {"name": "Buoy", "components": [
     {"type": "MeshFilter", "fields": {"primitive": "Cylinder"}},
     {"type": "MeshRenderer", "fields": {"materials": ["materials/buoy.json"]}}]},
  {"name": "Spray", "components": [{"type": "ParticleSystem", "fields": {
     "looping": false, "duration": 1, "startSpeed": 60, "shape": "Sphere", "playOnAwake": false,
     "bursts": [{"time": 0, "count": 12}, {"time": 0.5, "count": 4, "cycles": 2}]}}]},
  {"name": "Rope", "components": [{"type": "LineRenderer", "fields": {
     "positions": [[0, 0, 0], [0, 2, 0]], "useWorldSpace": false, "endWidth": 0.5}}]},
  {"name": "Look", "components": [{"type": "SceneRenderSettings", "fields": {
     "settings": {"fog": true, "fogMode": "Exponential", "fogDensity": 0.0015}}}]}
]})";

// Owns a temporary directory for the material file that the buoy names, and removes it when the
// test ends, also after a failed check.
class SceneData : public test::RenderWorld {
protected:
    SceneData()
        : root(fs::temp_directory_path() / ("iw_render_scene_" + std::to_string(::getpid()))) {
        fs::create_directories(root / "materials");
        // Has to lie at the path the buoy's renderer gives, relative to the store's root.
        std::ofstream(root / "materials/buoy.json") << R"({"color": [1, 0.3, 0, 1]})";
        registerRenderAssets(world.addService(std::make_unique<AssetStore>(root)));
        // Gives the loader the component names and fields; without it the types in the scene text
        // would be unknown.
        registerRenderTypes(world.types());
        std::string error;
        auto project = Project::parse(R"({"scenes": [], "tags": ["Untagged", "MainCamera"],
                                                    "layers": [{"number": 0, "name": "Default"}]})",
                                      "project.json", error);
        // Fatal assertions do not compile in a constructor, so this records the failure and the
        // next line guards the move.
        EXPECT_TRUE(project) << error;
        if (project) world.addService(std::move(project));
    }
    ~SceneData() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(SceneData, AHarbourFileGivesEveryComponentItsFields) {
    LoadResult loaded = loadSceneText(world, kHarbour, "harbour.json");
    ASSERT_EQ(loaded.error, "");
    // The scene has to become the world's current one first: the lookups below search it, and its
    // SceneRenderSettings reach the world's settings.
    world.replaceScene(std::move(loaded.scene));

    Camera* cam = Camera::main(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50);
    EXPECT_EQ(cam->clearFlags, ClearFlags::SolidColor);
    auto* lamp = world.scene().find("Lamp")->getComponent<Light>();
    EXPECT_EQ(lamp->type, LightType::Spot);
    EXPECT_EQ(lamp->spotAngle, 90);
    auto* buoy = world.scene().find("Buoy");
    EXPECT_EQ(buoy->getComponent<MeshFilter>()->sharedMesh()->triangleCount(), 96u);
    // The color comes from buoy.json, so this also shows that the material's path was resolved
    // through the store.
    EXPECT_EQ(buoy->getComponent<MeshRenderer>()->drawnMaterial()->color, (Color{1, 0.3f, 0, 1}));
    auto* spray = world.scene().find("Spray")->getComponent<ParticleSystem>();
    ASSERT_EQ(spray->bursts.size(), 2u);
    EXPECT_EQ(spray->bursts[1].cycles, 2);
    EXPECT_EQ(spray->shape, EmitterShape::Sphere);
    // playOnAwake is false in the file, so becoming current must not start it.
    EXPECT_FALSE(spray->isPlaying());
    auto* rope = world.scene().find("Rope")->getComponent<LineRenderer>();
    EXPECT_EQ(rope->positionCount(), 2);
    EXPECT_FALSE(rope->useWorldSpace);
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.fogMode, FogMode::Exponential);
    EXPECT_FLOAT_EQ(settings.fogDensity, 0.0015f);
}

TEST_F(SceneData, ALoadedHarbourWritesBackToTheSameFile) {
    LoadResult first = loadSceneText(world, kHarbour, "harbour.json");
    ASSERT_EQ(first.error, "");
    SaveResult saved = saveScene(*first.scene);
    ASSERT_EQ(saved.error, "");
    LoadResult second = loadSceneText(world, saved.text, "again.json");
    ASSERT_EQ(second.error, "");
    // Two saved texts are compared, not the save with kHarbour, since that text has a layout of
    // its own.
    EXPECT_EQ(saveScene(*second.scene).text, saved.text);
}

TEST_F(SceneData, AnUnknownEnumNameIsRefusedWithItsPlace) {
    LoadResult bad = loadSceneText(world, R"({"objects": [{"name": "Lamp", "components": [
        {"type": "Light", "fields": {"type": "Laser"}}]}]})",
                                   "bad.json");
    // One bad value refuses the whole scene; the message must name both the value and the object
    // that holds it.
    EXPECT_EQ(bad.scene, nullptr);
    EXPECT_NE(bad.error.find("Laser"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("Lamp"), std::string::npos) << bad.error;
}

}  // namespace
}  // namespace iw
