// Whole headless runs of the gameplay scene, wired as the game wires itself, driven by
// scripted input files.
#include "engine/core/world.h"
#include "engine/services/stored_settings.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace iw {
namespace {

using test::levelNumber;
// These runs start from a new player's settings: only level 1 is unlocked.
class LevelRun : public test::GameplayRun {
protected:
    LevelRun() { unlockLevel = false; }

    static void expectLost(World& world) {
        EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
        EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
        EXPECT_TRUE(GameManager::Instance().isLost());
        EXPECT_EQ(storedLevel(world), 1);
    }
};

TEST_F(LevelRun, TheTargetRaftsAreSunkByCannonFire) {
    World world;
    play(world, 2, "level2_sink_rafts.txt", 32);
    EXPECT_TRUE(shown(world, "Canvas/LevelComplete"));
    EXPECT_FALSE(GameManager::Instance().isLost());
    for (const char* raft : {"Raft1", "Raft2", "Raft3"})
        EXPECT_EQ(world.log().count(std::string("Target destroyed - ") + raft), 1) << raft;
    EXPECT_EQ(storedLevel(world), 1);
}

TEST_F(LevelRun, TargetPracticeIsLostWhenTheCountdownEnds) {
    World world;
    play(world, 2, "dismiss_instruction.txt", 63);
    expectLost(world);
    EXPECT_EQ(world.scene().findPath("Canvas/Timer/Text") != nullptr, true);
}

TEST_F(LevelRun, TargetPracticeIsLostOnTheRock) {
    World world;
    play(world, 2, "level2_hit_rock.txt", 18);
    expectLost(world);
}

// On the first level the welcome panel lies over the mission panel: it is read and closed
// first, and the mission panel, still pausing the game, comes after it.
TEST_F(LevelRun, TheFirstLevelsWelcomeComesBeforeTheMission) {
    World world;
    start(world, 1, "dismiss_instruction.txt");
    world.frame(1.0f / 60);
    const auto& canvas = world.scene().findPath("Canvas")->children();
    auto at = [&](const char* name) {
        return std::find_if(canvas.begin(), canvas.end(),
                            [&](SceneObject* o) { return o->name == name; }) -
               canvas.begin();
    };
    EXPECT_GT(at("WelcomePanel"), at("InstructionPanel")) << "the welcome panel is drawn on top";
    EXPECT_TRUE(shown(world, "Canvas/WelcomePanel"));
    EXPECT_TRUE(shown(world, "Canvas/InstructionPanel"));
    runTo(world, 0.4f);
    EXPECT_FALSE(shown(world, "Canvas/WelcomePanel"));
    EXPECT_TRUE(shown(world, "Canvas/InstructionPanel"));
    EXPECT_EQ(world.time().scale, 0);
    runTo(world, 0.6f);
    EXPECT_FALSE(shown(world, "Canvas/InstructionPanel"));
    EXPECT_EQ(world.time().scale, 1);
}

// The player's death loses the level in either form, through the health bar's watcher.
TEST_F(LevelRun, ThePlayerDyingLosesTheLevelAsShipAndAsRobot) {
    for (bool robot : {false, true}) {
        SCOPED_TRACE(robot ? "robot" : "ship");
        World world;
        start(world, 1, "dismiss_instruction.txt");
        runTo(world, 4);
        Character* player = Character::Instance();
        ASSERT_NE(player, nullptr);
        if (robot) {
            player->ChangeToTransfomer();
            runTo(world, 6.5f);  // past the show
            ASSERT_TRUE(player->change);
            ASSERT_FALSE(player->switching());
        }
        player->myHealth->TakeDamage(10000);
        runTo(world, 10);
        expectLost(world);
        EXPECT_TRUE(world.log().contains(robot ? "Trying to call Die - TPS"
                                               : "Die has run  Completed - BattleShip"));
        std::filesystem::remove_all(folder);
    }
}


TEST_F(LevelRun, TheMinefieldIsCrossedUnderWater) {
    {
        World before;
        StoredSettings(before.log(), folder).setInt("level", levelNumber("LevelMinefield"));  // it has been unlocked
    }
    World world;
    play(world, levelNumber("LevelMinefield"), "minefield_run.txt", 41);
    // The last level shows the final dialog and unlocks nothing further.
    const bool last = int(LevelManager::instance->Levels.size()) == levelNumber("LevelMinefield");
    EXPECT_TRUE(shown(world, last ? "Canvas/FinalComplete" : "Canvas/LevelComplete"));
    EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
    // The level asks for the submarine whatever vehicle was chosen.
    EXPECT_TRUE(shown(world, "Players/PlayerSub/Submarine"));
    EXPECT_FALSE(shown(world, "Players/PlayerShip1"));
    EXPECT_EQ(storedLevel(world), last ? levelNumber("LevelMinefield") : levelNumber("LevelMinefield") + 1);
}

TEST_F(LevelRun, TheMinefieldIsLostOnAMine) {
    World world;
    play(world, levelNumber("LevelMinefield"), "minefield_mine.txt", 25);
    EXPECT_GE(world.log().count("If Submaine Blast "), 1);  // the hull runs on into the next
    expectLost(world);
}

// The submarine's death loses the level through the health bar, as for every other form.
TEST_F(LevelRun, TheSubmarinesDeathLosesTheMinefield) {
    World world;
    play(world, levelNumber("LevelMinefield"), "minefield_run.txt", 2);
    world.scene().findPath("Players/PlayerSub")->getComponent<Health>()->TakeDamage(100);
    runTo(world, 5);
    EXPECT_EQ(world.log().count("Die has run - Submarine"), 1);
    expectLost(world);
}

}  // namespace
}  // namespace iw
