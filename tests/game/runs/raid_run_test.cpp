// Whole headless runs of the soldier raids: each island crossed by swimming, its patrols shot
// down and its objective reached in one scripted run; the soldier shot, drowned in the
// undertow beyond the buoys, or out of time in others.
#include "engine/core/world.h"
#include "game/enemies/patrol.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

// Plays soldier raids by script and checks how each one ends, keeping the world in the fixture so
// that the helpers can reach it without arguments. A test calls play first: it records the level's
// name and number, starts the level, attaches the kill counter and runs the script. expectWon,
// expectLost, find and report all read what play left behind, so they mean nothing before it.
class RaidRun : public test::GameplayRun {
protected:
    // Plays the raid `name`, unlocked, with the script for `seconds` of unscaled time.
    void play(const std::string& name, const std::string& script, float seconds) {
        levelName = name;
        level = test::levelNumber(name);
        start(world, level, script);
        // A failed ASSERT inside start returns from start alone, so the failure has to be checked
        // again here before the run goes on.
        ASSERT_FALSE(HasFatalFailure());
        // Attached before the run, so that kills made while the script plays are counted.
        counter = &countKills(world);
        runTo(world, seconds);
        Character* player = Character::Instance();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->currenctControllerType, "Humanoid") << "a raid is played on foot";
    }
    SceneObject* find(const std::string& path) { return world.scene().findPath("Levels/" + levelName + "/" + path); }
    Health* playerHealth() {
        Character* player = Character::Instance();
        return player ? player->myHealth.get() : nullptr;
    }
    // Where the soldier is and what is left, for a failed run's message.
    std::string report() {
        // Each part is added only if its object exists, so a run that ended without a soldier or
        // level manager can still be reported. GoogleTest evaluates the streamed message only when
        // a check fails.
        std::string out;
        if (Character* player = Character::Instance(); player && player->currentController) {
            const Vec3 p = player->currentController->transform().position();
            out += str("soldier at ", p.x, " ", p.y, " ", p.z, ", ");
        }
        if (Health* hp = playerHealth()) out += str("health ", hp->CurrentHealth(), "; ");
        if (LevelManager* lm = LevelManager::instance.get()) out += str("objectives left ", lm->Objectives, "; ");
        out += str(world.log().count("Trying to call Die - Patrol"), " patrols down");
        return out;
    }
    // Patrol deaths are checked twice, by log line and by kill counter, and both must equal
    // `patrols`. A death logged twice, or a kill of anything else the counter sees, would break
    // the match. The level + 1 holds only for a raid with another level after it.
    void expectWon(int patrols) {
        EXPECT_TRUE(shown(world, "Canvas/LevelComplete")) << report();
        EXPECT_FALSE(GameManager::Instance().isLost()) << report();
        EXPECT_EQ(world.log().count("Trying to call Die - Patrol"), patrols);
        EXPECT_EQ(counter->kills, patrols);
        EXPECT_EQ(storedLevel(world), level + 1);
    }
    void expectLost() {
        EXPECT_TRUE(shown(world, "Canvas/LevelFailed")) << report();
        EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
        EXPECT_TRUE(GameManager::Instance().isLost());
        EXPECT_EQ(storedLevel(world), level);
    }

    World world;
    std::string levelName;
    int level = 0;
    test::KillCounter* counter = nullptr;
};

TEST_F(RaidRun, TheBeachRaidIsWonByClearingTheGullyAndReachingTheRadioHut) {
    play("LevelRaid", "raid_win.txt", 55);
    expectWon(2);
    // A null result is the success here: the objective's object must be gone from the scene.
    EXPECT_EQ(find("Isle/RadioHut"), nullptr) << "reached and taken";
}

TEST_F(RaidRun, StandingInThePatrolsSightsGetsTheSoldierShot) {
    play("LevelRaid", "raid_shot.txt", 50);
    expectLost();
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(playerHealth(), nullptr);
    EXPECT_TRUE(playerHealth()->IsDead()) << report();
    EXPECT_GE(world.log().count("Heyyyyyaaaahhhhhhh Fire In the HOLE"), 1);
}

TEST_F(RaidRun, SwimmingPastTheBuoysDrownsTheSoldierInTheUndertow) {
    play("LevelRaid", "raid_drown.txt", 30);
    expectLost();
    // A loss with the soldier's health not used up is what tells drowning from being shot, since
    // expectLost accepts either.
    EXPECT_FALSE(playerHealth()->IsDead()) << "drowned, not shot: " << report();
    EXPECT_TRUE(world.log().contains("here in trigger"));
}

TEST_F(RaidRun, TheFortRaidIsWonAcrossBothIslands) {
    play("LevelRaidFort", "fort_win.txt", 90);
    expectWon(5);
    EXPECT_EQ(find("Fort/AmmoDump"), nullptr);
}

TEST_F(RaidRun, TheFortRaidIsLostWhenTheCountdownEnds) {
    play("LevelRaidFort", "dismiss_instruction.txt", 245);
    expectLost();
    // The soldier still being alive rules out gunfire as the cause of the loss.
    EXPECT_FALSE(playerHealth()->IsDead()) << report();
}

}  // namespace
}  // namespace iw
