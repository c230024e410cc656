// Whole headless runs of the quest levels, each won by one scripted run and lost by another,
// checked through the dialogs, the objective text on screen and the stored "level" key.
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/objectives/quest.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using test::levelNumber;

// Plays every quest level once to a win and once to a loss, then compares the outcome with the
// dialogs, the log and the stored level. A test starts its own world on one level with a named
// input script and runs it for a fixed time while the fixture collects the objective texts. It
// then calls expectWon or expectLost. The texts gather in one list for the whole test, so the run
// has to come before any check that reads them.
class QuestRun : public test::GameplayRun {
protected:
    // Runs to `seconds` of unscaled time, noting each objective text shown on the way.
    void runTo(World& world, float seconds, const char* textPath) {
        // Qualified because the three-argument runTo declared here hides the base class's
        // overloads.
        GameplayRun::runTo(world, seconds, [&](World& w) {
            SceneObject* o = w.scene().findPath(textPath);
            Text* t = o ? o->getComponent<Text>() : nullptr;
            // Only a change of text is stored: seeing 0/5, 0/5, 1/5 leaves two entries. The
            // empty() test must come first, since back() on an empty vector is undefined.
            if (t && o->activeInHierarchy() && (texts.empty() || texts.back() != t->text))
                texts.push_back(t->text);
        });
    }
    // Either dialog counts, because a win on the last level shows the final one. That win also
    // leaves the stored number unchanged, so the expected value comes from levelAfterWin and not
    // from level + 1.
    static void expectWon(World& world, int level) {
        EXPECT_TRUE(shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete"));
        EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
        EXPECT_FALSE(GameManager::Instance().isLost());
        EXPECT_EQ(world.log().count("QuestCompleted"), 1);
        EXPECT_EQ(storedLevel(world), test::levelAfterWin(level));
    }
    static void expectLost(World& world, int level) {
        EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
        EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
        EXPECT_TRUE(GameManager::Instance().isLost());
        EXPECT_EQ(world.log().count("QuestCompleted"), 0);
        EXPECT_EQ(storedLevel(world), level);
    }
    bool sawText(const std::string& t) const {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    std::vector<std::string> texts;
};

constexpr const char* kSalvageText = "Levels/LevelSalvage/Hud/Objective/Text";
constexpr const char* kPatrolText = "Levels/LevelPatrol/Hud/Objective/Text";

TEST_F(QuestRun, TheSalvageIsWonByGatheringEveryCrate) {
    World world;
    start(world, levelNumber("LevelSalvage"), "salvage_win.txt");
    runTo(world, 40, kSalvageText);
    expectWon(world, levelNumber("LevelSalvage"));
    EXPECT_EQ(storedLevel(world), levelNumber("LevelSalvage") + 1);
    // Counts 0 to 4 must each have been on screen. 5/5 is not looked for, as the closing text is
    // what has to stand last.
    for (int n = 0; n <= 4; ++n)
        EXPECT_TRUE(sawText("Supply crates salvaged " + std::to_string(n) + "/5")) << n;
    EXPECT_EQ(texts.back(), "All crates salvaged");
}

TEST_F(QuestRun, TheSalvageIsLostWhenTheCountdownEnds) {
    World world;
    start(world, levelNumber("LevelSalvage"), "dismiss_instruction.txt");
    runTo(world, 54, kSalvageText);
    expectLost(world, levelNumber("LevelSalvage"));
    // Still at 0/5, so no crate was gathered before time ran out and losing put no other text in
    // its place.
    EXPECT_EQ(texts.back(), "Supply crates salvaged 0/5");
}

TEST_F(QuestRun, ThePatrolIsWonByReachingLookingAndSinking) {
    World world;
    start(world, levelNumber("LevelPatrol"), "patrol_win.txt");
    runTo(world, 60, kPatrolText);
    expectWon(world, levelNumber("LevelPatrol"));
    EXPECT_EQ(world.log().count("Quest target destroyed - Barge"), 1);
    const std::vector<std::string> orders = {"Sail to the harbour buoy",
                                             "Keep the lighthouse in view to read its signal",
                                             "Sink the smugglers' barge", "Barge sunk: the harbour is safe"};
    // sawText searches the whole list, so this proves that each order appeared, not the sequence
    // they came in.
    for (const auto& order : orders) EXPECT_TRUE(sawText(order)) << order;
}

TEST_F(QuestRun, ThePatrolIsLostOnTheRock) {
    World world;
    start(world, levelNumber("LevelPatrol"), "patrol_rock.txt");
    runTo(world, 20, kPatrolText);
    expectLost(world, levelNumber("LevelPatrol"));
}

constexpr const char* kRescueText = "Levels/LevelRescue/Hud/Objective/Text";

static float allyHull(World& world) {
    SceneObject* ally = world.scene().findPath("Levels/LevelRescue/Ally");
    Health* h = ally ? ally->getComponentInChildren<Health>(true) : nullptr;
    // -1 stands for a missing ally or Health, so the win test's check for a hull above zero cannot
    // pass without a real ally.
    return h ? h->CurrentHealth() : -1;
}

TEST_F(QuestRun, TheEscortIsWonBySinkingTheAttackerWhileTheAllyFloats) {
    World world;
    start(world, levelNumber("LevelRescue"), "rescue_win.txt");
    runTo(world, 45, kRescueText);
    expectWon(world, levelNumber("LevelRescue"));
    // Sinking the attacker is not enough by itself: the ally must still have hull left at the end.
    EXPECT_GT(allyHull(world), 0);
    EXPECT_EQ(world.log().count("Enemy Ship Killed"), 1);
    EXPECT_TRUE(shown(world, "Levels/LevelRescue/Hud/AllyBar"));
    EXPECT_EQ(texts.back(), "Attacker sunk: the ally is safe");
}

TEST_F(QuestRun, TheEscortIsLostWhenTheAttackerSinksTheAlly) {
    World world;
    start(world, levelNumber("LevelRescue"), "dismiss_instruction.txt");
    runTo(world, 120, kRescueText);
    expectLost(world, levelNumber("LevelRescue"));
    EXPECT_LE(allyHull(world), 0);
}

}  // namespace
}  // namespace iw
