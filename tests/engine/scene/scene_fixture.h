// A test world with the scene services over tests/fixtures/scenes: its project table, its
// prefabs and data, and the sample component types.
#pragma once

#include "engine/scene/asset_store.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/sample_types.h"
#include "tests/support/test_world.h"

namespace iw::test {

inline std::filesystem::path fixtures() { return IW_SCENE_FIXTURES; }

class SceneTest : public TestWorld {
protected:
    SceneTest() {
        registerSampleTypes(world);
        std::string error = addSceneServices(world, fixtures());
        EXPECT_EQ(error, "");
        assets().registerRecord<SpeedTable>();
    }

    AssetStore& assets() { return *world.service<AssetStore>(); }
    SceneManager& manager() { return *world.service<SceneManager>(); }

    // Loads a fixture file and fails the test when it does not load.
    std::unique_ptr<Scene> load(const std::string& path) {
        LoadResult r = loadScene(world, path);
        EXPECT_EQ(r.error, "") << path;
        return std::move(r.scene);
    }
    std::unique_ptr<Scene> loadText(const std::string& text) {
        LoadResult r = loadSceneText(world, text, "test.json");
        EXPECT_EQ(r.error, "");
        return std::move(r.scene);
    }
    std::string save(const Scene& scene) {
        SaveResult r = saveScene(scene);
        EXPECT_EQ(r.error, "");
        return r.text;
    }
    static Sample& sample(const Scene& scene, std::string_view path, size_t index = 0) {
        SceneObject* o = scene.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        auto all = o->getComponents<Sample>();
        EXPECT_LT(index, all.size()) << path;
        return *all.at(index);
    }
};

}  // namespace iw::test
