// Whole headless runs of the reef battery level: won by the robot's guns from the reef, lost
// when the shore guns sink the ally or the player's ship.
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/stored_settings.h"
#include "game/session/game_manager.h"
#include "tests/support/game_world.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class ReefRun : public ::testing::Test {
protected:
    ReefRun() : folder(test::freshFolder()) {}
    ~ReefRun() override { std::filesystem::remove_all(folder); }

    void play(World& world, const std::string& script, float seconds) {
        test::wireGameplayRun(world, folder, script,
                              [&] { world.service<StoredSettings>()->setInt("level", level); });
        ASSERT_FALSE(HasFatalFailure());
        GameManager::Instance().CurrentLevel = level;
        ASSERT_TRUE(world.service<SceneManager>()->loadSceneNow("Gameplay"));
        while (world.time().unscaledTime < seconds) world.frame(1.0f / 60);
    }
    static bool shown(World& world, const char* path) {
        SceneObject* o = world.scene().findPath(path);
        return o && o->activeInHierarchy();
    }
    static int storedLevel(World& world) { return world.service<StoredSettings>()->getInt("level", 1); }

    std::filesystem::path folder;
    const int level = test::levelNumber("LevelReef");
};

TEST_F(ReefRun, TheRobotOnTheReefSilencesTheShoreAndSinksTheBoat) {
    World world;
    play(world, "reef_win.txt", 45);
    EXPECT_TRUE(shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete"));
    EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
    EXPECT_FALSE(GameManager::Instance().isLost());
    EXPECT_EQ(world.log().count("ShipToRobot"), 1);
    for (const char* name : {"MissileBattery", "Mortar", "RocketRack"})
        EXPECT_EQ(world.log().count(std::string("Missile Battery Destroyed - ") + name), 1) << name;
    EXPECT_EQ(world.log().count("Enemy Ship Killed"), 1);
    // The last level of the list unlocks nothing further.
    EXPECT_GE(storedLevel(world), level);
    EXPECT_LE(storedLevel(world), level + 1);
}

TEST_F(ReefRun, TheShoreGunsSinkTheAllyOfAPlayerWhoStaysAway) {
    World world;
    play(world, "dismiss_instruction.txt", 75);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(world.log().contains("Player Ship Killed"));  // the allied ship's death line
    EXPECT_EQ(storedLevel(world), level);
}

TEST_F(ReefRun, AShipLyingBesideTheAllyIsSunkByTheFireMeantForIt) {
    World world;
    play(world, "reef_sunk.txt", 30);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(world.log().contains("Die has run  Completed - BattleShip"));
    EXPECT_FALSE(world.log().contains("Player Ship Killed"));  // the ally still floats
    EXPECT_EQ(storedLevel(world), level);
}

}  // namespace
}  // namespace iw
