// The whole game from its first screen, headless, wired as the game wires itself and driven
// by scripted input: title, main menu, shop, level select, a level and back, with the stored
// keys checked after every step; and a run killed right after a purchase.
#include "app/wiring.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/stored_settings.h"
#include "game/session/game_manager.h"
#include "tests/support/gameplay_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace iw {
namespace {

// From the title to the shop, where the second warship is bought with the first day's coins.
constexpr const char* kToThePurchase = R"(
0.5 click Canvas/TapToPlay
1.0 click Canvas/DailyReward/Panel/Day1
1.5 click Canvas/Play
2.0 click Canvas/Right
2.5 click Canvas/Buy
)";

// On from the purchase: pick the warship, level 1, close its welcome and dismiss its orders,
// pause, back to the menu.
constexpr const char* kOnToTheLevel = R"(
3.0 click Canvas/Play
4.5 click Canvas/Levels/Level1
6.8 click Canvas/WelcomePanel/Close
7.0 click Canvas/InstructionPanel/OkButton
7.5 click Canvas/PauseButton
8.0 click Canvas/PausePanel/Menu
)";

class MenuRun : public test::GameplayRun {
protected:
    void start(World& world, const std::string& script) {
        Options opt;
        opt.seed = 11;
        wire(world, opt);
        ASSERT_FALSE(HasFatalFailure());
        InputScriptResult parsed = parseInputScript(script, "menu run");
        ASSERT_TRUE(parsed.script) << parsed.errors.front();
        world.service<Input>()->addSource(std::make_unique<ScriptedInput>(*parsed.script));
        ASSERT_TRUE(world.service<SceneManager>()->loadSceneNow(0));
    }
    static std::string scene(World& world) { return world.service<SceneManager>()->sceneName(); }
    int stored(World& world, const char* key) { return world.service<StoredSettings>()->getInt(key, -1); }
};

TEST_F(MenuRun, FromTheTitleThroughTheShopIntoLevelOneAndBackToTheMenu) {
    World world;
    start(world, std::string(kToThePurchase) + kOnToTheLevel);
    EXPECT_EQ(scene(world), "Title");

    runTo(world, 0.9);
    EXPECT_EQ(scene(world), "MainMenu");
    EXPECT_EQ(stored(world, "rateUs"), 2);
    EXPECT_EQ(stored(world, "isFirstTime"), 1);
    EXPECT_EQ(stored(world, "coins"), 0);

    runTo(world, 1.4);
    EXPECT_EQ(stored(world, "coins"), 100) << "the first day's reward";
    EXPECT_EQ(stored(world, "continuesDaysPlaying"), 1);
    EXPECT_GE(stored(world, "olddateyear"), 2026);

    runTo(world, 1.9);
    EXPECT_EQ(scene(world), "VehicleSelection");
    EXPECT_EQ(stored(world, "Vehicle1"), 1);
    EXPECT_EQ(stored(world, "Vehicle2"), -1);

    runTo(world, 2.9);
    EXPECT_EQ(stored(world, "Vehicle2"), 1);
    EXPECT_EQ(stored(world, "coins"), 0);

    runTo(world, 4.4);
    EXPECT_EQ(scene(world), "LevelSelection");
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 1);

    runTo(world, 6.9);
    EXPECT_EQ(scene(world), "Gameplay");
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    EXPECT_EQ(world.time().scale, 0) << "the level's orders hold the game";

    runTo(world, 7.9);
    EXPECT_EQ(world.time().scale, 0) << "paused";

    runTo(world, 8.5);
    EXPECT_EQ(scene(world), "MainMenu");
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_EQ(stored(world, "rateUs"), 3);
    EXPECT_EQ(stored(world, "coins"), 0);
    EXPECT_EQ(stored(world, "Vehicle2"), 1);
    SceneObject* reward = world.scene().findPath("Canvas/DailyReward");
    ASSERT_NE(reward, nullptr);
    EXPECT_FALSE(reward->activeSelf()) << "collected today already";
    for (const auto& line : world.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(MenuRun, ARunKilledRightAfterAPurchaseKeepsTheWarshipAndTheLoweredBalance) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        World world;
        start(world, kToThePurchase);
        while (world.service<StoredSettings>()->getInt("Vehicle2", 0) != 1 && world.time().unscaledTime < 10)
            world.frame(1.0f / 60);
        ::kill(::getpid(), SIGKILL);  // nothing is closed, flushed or destroyed
        std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself before buying";
    World restarted;
    restarted.log().setEcho(false);
    StoredSettings settings(restarted.log(), folder);
    EXPECT_EQ(settings.getInt("Vehicle2", 0), 1);
    EXPECT_EQ(settings.getInt("coins", -1), 0);
}

}  // namespace
}  // namespace iw
