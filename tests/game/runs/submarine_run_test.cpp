// Whole headless runs of the submarine levels: the minefield's intro film, title card, cut-away
// and cockpit start-up in their order and timing before the checkpoints; the convoy strike won
// with missiles, lost under the escort's guns and lost to the clock.
#include "engine/core/world.h"
#include "engine/services/video.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using test::levelNumber;

class SubmarineRun : public test::GameplayRun {
protected:
    // Loads the level, unlocked, with the script; `filmSeconds` is how long the intro film
    // plays headless (0: it ends at once, as in every other run).
    void start(World& world, const char* level, const std::string& script, float filmSeconds = 0) {
        GameplayRun::start(world, levelNumber(level), script,
                           [&] { world.service<Video>()->headlessLength = filmSeconds; });
    }
    static bool exists(World& world, const std::string& path) {
        return world.scene().findPath(path);
    }
    static bool won(World& world) {
        return shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete");
    }
    static CanvasGroup& controls(World& world) {
        return *world.scene().findPath("Canvas/SubmarineControls")->getComponent<CanvasGroup>();
    }
    static bool radarShown(World& world) {
        SceneObject* frame = world.scene().findPath("GameplayHud/Overlay/RadarFrame");
        return frame->getComponent<Canvas>()->enabled();
    }
};

const std::string kMinefield = "Levels/LevelMinefield/";
const std::string kConsole = kMinefield + "Cockpit/Dashboard/Console/";
constexpr const char* kMainCamera = "CameraRig/Pivot/Holder/Main Camera";

// The film plays over the paused mission panel and a touch ends it. Then, from the moment the
// panel is dismissed (0.6 s): the title card for 5 s, the cut-away for 5 s, then the cockpit
// with the pause button and the countdown, and the gameplay camera, controls and radar only
// when RACE is pressed.
TEST_F(SubmarineRun, TheMinefieldIntroPlaysInOrderAndOnTime) {
    World world;
    start(world, "LevelMinefield", "minefield_intro.txt", 20);
    runTo(world, 0.2f);
    Video& film = *world.service<Video>();
    ASSERT_TRUE(film.isPlaying());
    EXPECT_EQ(film.current()->file, "Submarine.mp4");
    EXPECT_TRUE(shown(world, "Canvas/InstructionPanel"));
    EXPECT_EQ(world.time().scale, 0);

    runTo(world, 0.5f);  // the touch at 0.3 s
    EXPECT_FALSE(film.isPlaying());
    ASSERT_EQ(film.history().size(), 1u);
    EXPECT_EQ(film.history()[0].end, VideoEnd::Cancelled);
    EXPECT_TRUE(shown(world, "Canvas/InstructionPanel"));
    EXPECT_EQ(world.time().scale, 0);

    runTo(world, 0.8f);  // the panel dismissed at 0.6 s: the title card
    EXPECT_FALSE(shown(world, "Canvas/InstructionPanel"));
    EXPECT_TRUE(shown(world, kMinefield + "IntroCard/Card"));
    for (const std::string& hidden :
         {kMinefield + "CutAway", std::string(kMainCamera), std::string("Canvas/PauseButton"),
          std::string("Canvas/Timer"), kMinefield + "Cockpit", kMinefield + "Race"})
        EXPECT_FALSE(shown(world, hidden)) << hidden;
    EXPECT_EQ(controls(world).alpha, 0);
    EXPECT_FALSE(controls(world).interactable);
    EXPECT_FALSE(radarShown(world));

    runTo(world, 5.7f);  // the cut-away
    EXPECT_FALSE(shown(world, kMinefield + "IntroCard/Card"));
    for (const char* part :
         {"CutAway", "Harbour/Sailor1", "Harbour/Sailor2", "Harbour/MineA", "Harbour/MineB"})
        EXPECT_TRUE(shown(world, kMinefield + part)) << part;
    EXPECT_FALSE(shown(world, kMinefield + "Cockpit"));
    EXPECT_FALSE(shown(world, "Canvas/PauseButton"));

    runTo(world, 10.8f);  // 10 s of play: the cockpit
    EXPECT_FALSE(exists(world, kMinefield + "CutAway"));
    EXPECT_FALSE(shown(world, kMinefield + "Intro"));
    EXPECT_TRUE(shown(world, "Canvas/PauseButton"));
    EXPECT_TRUE(shown(world, "Canvas/Timer"));
    EXPECT_TRUE(shown(world, kMinefield + "Cockpit/View"));
    EXPECT_TRUE(shown(world, kConsole + "Hand"));
    EXPECT_FALSE(shown(world, kConsole + "Screen"));
    EXPECT_FALSE(shown(world, kMainCamera));
    EXPECT_EQ(controls(world).alpha, 0);
    EXPECT_FALSE(radarShown(world));

    runTo(world, 11.2f);  // ENGINE pressed at 11 s
    EXPECT_FALSE(shown(world, kConsole + "Hand"));
    for (const char* lit : {"Hand1", "Screen", "LightRed"})
        EXPECT_TRUE(shown(world, kConsole + lit)) << lit;
    EXPECT_FALSE(shown(world, kConsole + "Race"));

    runTo(world, 11.7f);  // SCREEN pressed at 11.5 s
    EXPECT_FALSE(shown(world, kConsole + "Screen"));
    for (const char* lit : {"Hand2", "Race", "LightGreen"})
        EXPECT_TRUE(shown(world, kConsole + lit)) << lit;

    runTo(world, 12.1f);  // RACE pressed at 12 s: everything of play at once
    EXPECT_EQ(controls(world).alpha, 1);
    EXPECT_TRUE(controls(world).interactable);
    EXPECT_TRUE(radarShown(world));
    EXPECT_TRUE(shown(world, kMainCamera));
    EXPECT_FALSE(shown(world, kMinefield + "Cockpit/View"));
    EXPECT_FALSE(shown(world, kConsole));
    EXPECT_TRUE(shown(world, kMinefield + "Race/Course"));
    EXPECT_FALSE(shown(world, kMinefield + "Race/Hold"));
    EXPECT_TRUE(shown(world, kMinefield + "Cockpit/Dashboard/DialogueBox"));

    runTo(world, 15.9f);
    EXPECT_TRUE(shown(world, kMinefield + "Cockpit/Dashboard/DialogueBox"));
    runTo(world, 16.2f);  // 4 s after RACE
    EXPECT_FALSE(exists(world, kMinefield + "Cockpit/Dashboard/DialogueBox"));
    EXPECT_FALSE(exists(world, kMinefield + "Cockpit"));
    EXPECT_TRUE(shown(world, kMainCamera));
    EXPECT_FALSE(GameManager::Instance().isLost());
}

// The checkpoints are part of the race: driving the lane before RACE is pressed passes none.
TEST_F(SubmarineRun, TheMinefieldCountsNoRingBeforeTheRaceButton) {
    World world;
    start(world, "LevelMinefield", "minefield_skip_cockpit.txt");
    runTo(world, 30);
    EXPECT_EQ(LevelManager::instance->Objectives, 3);
    EXPECT_FALSE(won(world));
    EXPECT_TRUE(shown(world, kMinefield + "Cockpit/Dashboard/Console/Hand"));
}

// Lying still on the lane, three missiles sink the escort ahead and each gunboat as it crosses
// the bow; every sinking counts once and the level is won.
TEST_F(SubmarineRun, TheConvoyIsSunkByMissiles) {
    World world;
    start(world, "LevelStrike", "strike_win.txt");
    runTo(world, 23);
    const bool last = int(LevelManager::instance->Levels.size()) == levelNumber("LevelStrike");
    EXPECT_TRUE(shown(world, last ? "Canvas/FinalComplete" : "Canvas/LevelComplete"));
    EXPECT_FALSE(GameManager::Instance().isLost());
    EXPECT_EQ(world.log().count("Die has run  Completed - BattleShip"), 3);
    EXPECT_EQ(world.log().count("Damage is taken 2"), 3) << "one direct hit per missile";
    EXPECT_TRUE(shown(world, "Players/PlayerSub/Submarine"));
    const int strike = levelNumber("LevelStrike");
    EXPECT_EQ(storedLevel(world), last ? strike : strike + 1);
}

// Sitting within the escort's lookout, the submarine is worn down by the shells bursting in
// the water around it; its death loses the level.
TEST_F(SubmarineRun, TheSubmarineIsSunkUnderTheEscortsGuns) {
    World world;
    start(world, "LevelStrike", "strike_sunk.txt");
    runTo(world, 31);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_EQ(world.log().count("Die has run - Submarine"), 1);
    EXPECT_TRUE(Character::Instance()->myHealth->IsDead());
    EXPECT_EQ(LevelManager::instance->Objectives, 3);
    EXPECT_EQ(storedLevel(world), levelNumber("LevelStrike"));
}

TEST_F(SubmarineRun, TheConvoyStrikeIsLostWhenTheClockRunsOut) {
    World world;
    start(world, "LevelStrike", "dismiss_instruction.txt");
    runTo(world, 124);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_FALSE(Character::Instance()->myHealth->IsDead());
    EXPECT_EQ(storedLevel(world), levelNumber("LevelStrike"));
}

}  // namespace
}  // namespace iw
