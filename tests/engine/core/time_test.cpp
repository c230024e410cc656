/*
 * Counts the physics steps and updates a component receives while a test world runs frames of
 * chosen length and time scale. Scaled frame time builds up and is paid out in fixed steps of 0.02
 * s, and each hook records the delta it saw.
 */
#include "tests/support/test_world.h"

namespace iw {
namespace {

struct StepCounter : Component {
    static constexpr const char* typeName = "StepCounter";
    static void describe(TypeBuilder&) {}
    int steps = 0, updates = 0;
    float lastDelta = -1, stepDelta = -1;
    void onPhysicsStep() override {
        ++steps;
        stepDelta = time().delta;
    }
    void onUpdate() override {
        ++updates;
        lastDelta = time().delta;
    }
};

using Time = test::TestWorld;

TEST_F(Time, PhysicsStepsFollowScaledTimeThroughTheAccumulator) {
    auto& c = make<StepCounter>("c");
    world.frames(60, 1.0f / 60);  // one second
    EXPECT_EQ(c.steps, 50);
    EXPECT_FLOAT_EQ(c.stepDelta, 0.02f);
    // Half speed turns the same 60 frames into 0.5 s of scaled time: 0.5 / 0.02 = 25 steps.
    world.setTimeScale(0.5f);
    c.steps = 0;
    world.frames(60, 1.0f / 60);
    EXPECT_EQ(c.steps, 25);
}

TEST_F(Time, TimeScaleZeroFreezesStepsButFramesStillRun) {
    auto& c = make<StepCounter>("c");
    step();
    world.setTimeScale(0);
    double before = world.time().time;
    c.steps = 0;
    c.updates = 0;
    step(30);
    EXPECT_EQ(c.steps, 0);
    EXPECT_EQ(c.updates, 30);
    EXPECT_EQ(c.lastDelta, 0);
    EXPECT_EQ(world.time().time, before);
    EXPECT_GT(world.time().unscaledDelta, 0);
}

TEST_F(Time, ALongFrameRunsAtMostTheCappedNumberOfSteps) {
    auto& c = make<StepCounter>("c");
    // Uncapped, 5 s would ask for 5 / 0.02 = 250 steps in this single frame.
    world.frame(5.0f);
    EXPECT_EQ(c.steps, World::kMaxStepsPerFrame);
    c.steps = 0;
    world.frame(1.0f / 60);
    EXPECT_LE(c.steps, 2);  // no spiral of catch-up steps afterwards
}

}  // namespace
}  // namespace iw
