// Whole headless runs of the reef battery level: won by the robot's guns from the reef, lost
// when the shore guns sink the ally or the player's ship.
#include "engine/core/world.h"
#include "game/session/game_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class ReefRun : public test::GameplayRun {
protected:
    const int level = test::levelNumber("LevelReef");
};

TEST_F(ReefRun, TheRobotOnTheReefSilencesTheShoreAndSinksTheBoat) {
    World world;
    play(world, level, "reef_win.txt", 45);
    EXPECT_TRUE(shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete"));
    EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
    EXPECT_FALSE(GameManager::Instance().isLost());
    EXPECT_EQ(world.log().count("ShipToRobot"), 1);
    for (const char* name : {"MissileBattery", "Mortar", "RocketRack"})
        EXPECT_EQ(world.log().count(std::string("Missile Battery Destroyed - ") + name), 1) << name;
    EXPECT_EQ(world.log().count("Enemy Ship Killed"), 1);
    EXPECT_EQ(storedLevel(world), test::levelAfterWin(level));
}

TEST_F(ReefRun, TheShoreGunsSinkTheAllyOfAPlayerWhoStaysAway) {
    World world;
    play(world, level, "dismiss_instruction.txt", 75);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(world.log().contains("Player Ship Killed"));  // the allied ship's death line
    EXPECT_EQ(storedLevel(world), level);
}

TEST_F(ReefRun, AShipLyingBesideTheAllyIsSunkByTheFireMeantForIt) {
    World world;
    play(world, level, "reef_sunk.txt", 30);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(world.log().contains("Die has run  Completed - BattleShip"));
    EXPECT_FALSE(world.log().contains("Player Ship Killed"));  // the ally still floats
    EXPECT_EQ(storedLevel(world), level);
}

}  // namespace
}  // namespace iw
