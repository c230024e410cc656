// Every scene of the build list loads with the game's own types and services and runs.
#include "app/wiring.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/gameplay_run.h"

namespace iw {
namespace {

// Wires one World as the game does, then loads each scene of the build list into it in turn,
// checking its name, index and first root object before running it briefly. The log is read once
// at the end, so an error from any scene fails the test.
class GameScenes : public test::GameplayRun {};

TEST_F(GameScenes, EveryBuildListSceneLoadsWithItsRootObjectAndRunsCleanly) {
    World world;
    Options opt;
    opt.seed = 1;
    wire(world, opt);
    ASSERT_FALSE(HasFatalFailure());
    auto& manager = *world.service<SceneManager>();
    for (const auto& entry : world.service<Project>()->scenes()) {
        ASSERT_TRUE(manager.loadSceneNow(entry.buildIndex)) << entry.name;
        EXPECT_EQ(manager.sceneName(), entry.name);
        EXPECT_EQ(manager.buildIndex(), entry.buildIndex);
        ASSERT_FALSE(world.scene().roots().empty());
        EXPECT_EQ(world.scene().roots()[0]->name, entry.name);
        // Ten frames make about 0.17 s of game time per scene.
        world.frames(10, 1.0f / 60.0f);
    }
    for (const auto& line : world.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace iw
