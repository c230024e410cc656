#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

constexpr double kPeriod = 1.0 / 60.0;

TEST(FramePacer, TheFirstFrameStartsAtOnce) {
    FramePacer p(60);
    EXPECT_EQ(p.waitBeforeFrame(100.0), 0.0);
}

TEST(FramePacer, WaitsOutTheRestOfEachPeriod) {
    FramePacer p(60);
    p.waitBeforeFrame(0);
    // The first frame took 5 ms: the second starts one period after the first.
    EXPECT_NEAR(p.waitBeforeFrame(0.005), kPeriod - 0.005, 1e-9);
    EXPECT_NEAR(p.waitBeforeFrame(kPeriod + 0.002), kPeriod - 0.002, 1e-9);
}

TEST(FramePacer, ASlightlyLateFrameIsMadeUpByTheNext) {
    FramePacer p(60);
    p.waitBeforeFrame(0);
    p.waitBeforeFrame(kPeriod);           // on time
    // The second frame ran 4 ms over its period: no wait, and the third is due on the
    // old cadence, at three periods.
    EXPECT_EQ(p.waitBeforeFrame(2 * kPeriod + 0.004), 0.0);
    EXPECT_NEAR(p.waitBeforeFrame(2 * kPeriod + 0.006), kPeriod - 0.006, 1e-9);
}

TEST(FramePacer, AStallStartsTheCadenceAfreshInsteadOfABurst) {
    FramePacer p(60);
    p.waitBeforeFrame(0);
    EXPECT_EQ(p.waitBeforeFrame(0.5), 0.0);  // half a second late
    // The next frame waits a full period from the stall, not zero for thirty frames.
    EXPECT_NEAR(p.waitBeforeFrame(0.501), kPeriod - 0.001, 1e-9);
}

TEST(FramePacer, ATargetOfZeroNeverWaits) {
    FramePacer p(0);
    for (double t : {0.0, 0.001, 0.002}) EXPECT_EQ(p.waitBeforeFrame(t), 0.0);
    EXPECT_EQ(p.period(), 0.0);
}

TEST(FrameStats, LeavesTheWarmUpFramesOutOfTheSums) {
    FrameStats s(2);
    s.add(1.0, 1.0, 1.0, 1.0);  // shader compiles, first uploads
    s.add(1.0, 1.0, 1.0, 1.0);
    s.add(0.020, 0.002, 0.004, 0.006);
    s.add(0.020, 0.004, 0.002, 0.012);
    EXPECT_EQ(s.frames(), 2);
    EXPECT_NEAR(s.framesPerSecond(), 50.0, 1e-9);
    EXPECT_NEAR(s.meanRenderMs(), 12.0, 1e-9);
    EXPECT_NEAR(s.meanDrawMs(), 3.0, 1e-9);
    EXPECT_NEAR(s.meanSwapMs(), 9.0, 1e-9);
    EXPECT_NEAR(s.maxRenderMs(), 14.0, 1e-9);
    EXPECT_NEAR(s.meanGameMs(), 3.0, 1e-9);
}

TEST(FrameStats, SummarySaysRateAndCosts) {
    FrameStats s(0);
    s.add(0.025, 0.001, 0.0025, 0.01);
    EXPECT_EQ(s.summary(), "Windowed run: 1 frames, 40.0 frames per second; render 12.50 ms per "
                           "frame (max 12.50; commands 2.50, swap 10.00), game 1.00 ms per frame");
}

TEST(FrameStats, WithoutFramesEverythingIsZero) {
    FrameStats s;
    EXPECT_EQ(s.framesPerSecond(), 0);
    EXPECT_EQ(s.meanRenderMs(), 0);
    EXPECT_EQ(s.meanGameMs(), 0);
}

}  // namespace
}  // namespace iw
