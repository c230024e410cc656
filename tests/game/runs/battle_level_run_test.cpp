// Whole headless runs of the naval battle levels, each won by one scripted run and lost by
// others, checked through the dialogs and the stored "level" key.
#include "engine/core/world.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using test::levelNumber;

// Each test builds a fresh World, has play() start the level, attach the kill counter and advance
// the clock, then has expectWon() or expectLost() read the end state. An outcome is judged from
// several sides at once: the dialogs, GameManager's lost flag and the stored level key, with the
// log telling one cause of loss from another. play() must come first, since expectWon() reads the
// counter it sets.
class BattleRun : public test::GameplayRun {
protected:
    // Plays `level` (unlocked) with the script for `seconds` of unscaled time.
    void play(World& world, int level, const std::string& script, float seconds) {
        start(world, level, script);
        // A fatal assertion inside start() returns only from start(), so without this check the
        // run would carry on after a failed setup.
        ASSERT_FALSE(HasFatalFailure());
        counter = &countKills(world);
        runTo(world, seconds);
    }
    void expectWon(World& world, int level, int kills) {
        // Either dialog counts as a win, because the last level of the list shows the final one.
        EXPECT_TRUE(shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete"));
        EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
        EXPECT_FALSE(GameManager::Instance().isLost());
        EXPECT_EQ(world.log().count("Enemy Ship Killed"), kills);
        EXPECT_EQ(counter->kills, kills);
        EXPECT_EQ(storedLevel(world), test::levelAfterWin(level));
    }
    void expectLost(World& world, int level) {
        EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
        EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
        EXPECT_TRUE(GameManager::Instance().isLost());
        // A loss unlocks nothing, so the key still holds the level that was played.
        EXPECT_EQ(storedLevel(world), level);
    }

    // Null until play() sets it; the counter itself is not owned here.
    test::KillCounter* counter = nullptr;
};

TEST_F(BattleRun, TheDuelIsWonBySinkingTheEnemyShip) {
    World world;
    play(world, levelNumber("LevelDuel"), "duel_win.txt", 40);
    expectWon(world, levelNumber("LevelDuel"), 1);
    // Pins the unlock to exactly one step, which expectWon() leaves to levelAfterWin().
    EXPECT_EQ(storedLevel(world), levelNumber("LevelDuel") + 1);
}

TEST_F(BattleRun, TheDuelIsLostWhenTheEnemySinksThePlayer) {
    World world;
    play(world, levelNumber("LevelDuel"), "duel_sunk.txt", 70);
    expectLost(world, levelNumber("LevelDuel"));
    // The text must match the logged line exactly, double space included.
    EXPECT_TRUE(world.log().contains("Die has run  Completed - BattleShip"));
    EXPECT_EQ(world.log().count("Enemy Ship Killed"), 0);
}

TEST_F(BattleRun, TheFleetIsSunkShipByShipFromOutsideItsLookout) {
    World world;
    play(world, levelNumber("LevelFleet"), "fleet_win.txt", 140);
    expectWon(world, levelNumber("LevelFleet"), 4);
}

TEST_F(BattleRun, ChargingTheFleetSinksThePlayer) {
    World world;
    play(world, levelNumber("LevelFleet"), "fleet_sunk.txt", 90);
    expectLost(world, levelNumber("LevelFleet"));
}

TEST_F(BattleRun, TheFleetActionIsLostWhenTheCountdownEnds) {
    World world;
    play(world, levelNumber("LevelFleet"), "dismiss_instruction.txt", 305);
    expectLost(world, levelNumber("LevelFleet"));
    // No kills shows that the level was lost without a ship being sunk.
    EXPECT_EQ(world.log().count("Enemy Ship Killed"), 0);
}

TEST_F(BattleRun, TheHarbourIsHeldBySinkingBothRaiders) {
    World world;
    play(world, levelNumber("LevelHarbour"), "harbour_win.txt", 115);
    expectWon(world, levelNumber("LevelHarbour"), 2);
}

TEST_F(BattleRun, TheHarbourFallsWhenARaiderReachesIt) {
    World world;
    play(world, levelNumber("LevelHarbour"), "dismiss_instruction.txt", 125);
    expectLost(world, levelNumber("LevelHarbour"));
    // Tells this loss from one by sinking or by the clock, which expectLost() cannot distinguish.
    EXPECT_TRUE(world.log().contains("Trigger for Enemy done"));
}

TEST_F(BattleRun, AMineLosesTheHarbourDefenceAtOnce) {
    World world;
    play(world, levelNumber("LevelHarbour"), "harbour_mine.txt", 22);
    expectLost(world, levelNumber("LevelHarbour"));
    EXPECT_EQ(world.log().count("If Submaine Blast "), 1);
}

}  // namespace
}  // namespace iw
