// Whole headless runs of the obstacle course: the runner run to the finish arch in one
// scripted run, and the level lost on a deadly bar, in the spikes under the beam, by hit
// points, by drowning and by the clock in others.
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/runner/runner.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using test::levelNumber;

class CourseRun : public test::GameplayRun {
protected:
    static Runner* runner(World& world) { return world.scene().findFirst<Runner>(); }
    // Where the runner ended and what the level flow holds, for a failed run's message.
    static std::string report(World& world) {
        Runner* r = runner(world);
        LevelManager* level = LevelManager::instance.get();
        if (!r || !level) return "no runner or level flow";
        const Vec3 p = r->transform().position();
        return str("runner at ", p.x, " ", p.y, " ", p.z, " in state ", int(r->state()), "; targets down ",
                   level->shootCount, "; ", level->LevelTime, " s left");
    }
};

TEST_F(CourseRun, TheCourseIsRunToTheFinishArch) {
    World world;
    bool swam = false, climbed = false, balanced = false;
    play(world, levelNumber("LevelCourse"), "course_win.txt", 45, [&](World& w) {
        if (Runner* r = runner(w)) {
            swam = swam || r->state() == Runner::State::Swim;
            climbed = climbed || r->state() == Runner::State::Climb;
            balanced = balanced || r->balancing();
        }
    });
    EXPECT_TRUE(swam && climbed && balanced);
    LevelManager* level = LevelManager::instance.get();
    ASSERT_NE(level, nullptr);
    // The last level of the list shows the final dialog and has no level after it to unlock.
    const int n = levelNumber("LevelCourse");
    const bool last = n == int(level->Levels.size());
    EXPECT_TRUE(shown(world, last ? "Canvas/FinalComplete" : "Canvas/LevelComplete")) << report(world);
    EXPECT_FALSE(GameManager::Instance().isLost());
    EXPECT_EQ(level->shootCount, 3);
    EXPECT_FALSE(world.scene().findPath("Levels/LevelCourse/Gate")->activeSelf()) << "the gate sank";
    EXPECT_FALSE(shown(world, "Canvas/RunnerControls/Shoot")) << "the range is done";
    EXPECT_LT(level->playerLifeSwiming->fillAmount(), 1) << "the swim cost breath";
    EXPECT_EQ(storedLevel(world), last ? n : n + 1);
}

// The losses: each ends in the failure dialog and unlocks nothing.
enum class Cause { DeadlyBar, SpikePit, HitPoints, Drowned, Time };
struct Loss {  // the test's name is its cause
    const char* script;
    float seconds;
    Cause cause;
};

// Shown by the test listings, which would otherwise print the case's bytes: its script's
// address among them, so the listed names changed with every build.
void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.script << ", " << loss.seconds << " s"; }

std::string causeName(const ::testing::TestParamInfo<Loss>& info) {
    static const char* const names[] = {"DeadlyBar", "SpikePit", "HitPoints", "Drowned", "Time"};
    return names[int(info.param.cause)];
}

class CourseLoss : public CourseRun, public ::testing::WithParamInterface<Loss> {};

TEST_P(CourseLoss, EndsInTheFailureDialog) {
    const Loss& loss = GetParam();
    World world;
    bool warned = false;
    play(world, levelNumber("LevelCourse"), loss.script, loss.seconds, [&](World& w) {
        if (SceneObject* diag = w.scene().findPath("Canvas/RunnerControls/LowBreath"))
            warned = warned || diag->activeInHierarchy();
    });
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed")) << report(world);
    EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_EQ(storedLevel(world), levelNumber("LevelCourse"));
    LevelManager* level = LevelManager::instance.get();
    ASSERT_NE(level, nullptr);
    Runner* r = runner(world);
    ASSERT_NE(r, nullptr);
    switch (loss.cause) {
    case Cause::DeadlyBar:
        EXPECT_NEAR(r->transform().position().z, 15.5f, 0.6f) << "stopped at the red bar";
        EXPECT_NE(r->state(), Runner::State::Dead);
        break;
    case Cause::SpikePit:
        EXPECT_EQ(world.log().count("here in trigger"), 1);
        EXPECT_LT(r->transform().position().y, 3) << "fell off the beam";
        break;
    case Cause::HitPoints:
        EXPECT_EQ(world.log().count("Die has run - Runner"), 1);
        EXPECT_EQ(r->state(), Runner::State::Dead);
        break;
    case Cause::Drowned:
        EXPECT_LE(level->playerLifeSwiming->fillAmount(), 0);
        EXPECT_TRUE(warned) << "the low-breath warning showed on the way";
        break;
    case Cause::Time:
        EXPECT_LE(level->LevelTime, 0);
        EXPECT_EQ(level->playerLifeSwiming->fillAmount(), 1);
        break;
    }
    if (loss.cause != Cause::Time) EXPECT_GT(level->LevelTime, 0) << "lost before the clock ran out";
}

INSTANTIATE_TEST_SUITE_P(Course, CourseLoss,
                         ::testing::Values(Loss{"course_deadly_bar.txt", 6, Cause::DeadlyBar},
                                           Loss{"course_spike_pit.txt", 14, Cause::SpikePit},
                                           Loss{"course_fire_bar.txt", 12, Cause::HitPoints},
                                           Loss{"course_drown.txt", 112, Cause::Drowned},
                                           Loss{"course_idle.txt", 124, Cause::Time}),
                         causeName);

}  // namespace
}  // namespace iw
