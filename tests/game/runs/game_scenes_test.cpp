// Every scene of the build list loads with the game's own types and services and runs.
#include "app/wiring.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/game_world.h"

namespace iw {
namespace {

class GameScenes : public test::TestWorld {};

TEST_F(GameScenes, EveryBuildListSceneLoadsWithItsRootObjectAndRunsCleanly) {
    const char* assets = std::getenv("IW_ASSETS");
    ASSERT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
    Options opt;
    opt.headless = true;
    opt.seed = 1;
    opt.dataDir = test::freshFolder().string();
    registerAllTypes(world.types());
    ASSERT_EQ(addEngineServices(world, opt, assets), "");
    auto& manager = *world.service<SceneManager>();
    for (const auto& entry : world.service<Project>()->scenes()) {
        ASSERT_TRUE(manager.loadSceneNow(entry.buildIndex)) << entry.name;
        EXPECT_EQ(manager.sceneName(), entry.name);
        EXPECT_EQ(manager.buildIndex(), entry.buildIndex);
        ASSERT_FALSE(world.scene().roots().empty());
        EXPECT_EQ(world.scene().roots()[0]->name, entry.name);
        step(10);
    }
    for (const auto& line : world.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    std::filesystem::remove_all(opt.dataDir);
}

}  // namespace
}  // namespace iw
