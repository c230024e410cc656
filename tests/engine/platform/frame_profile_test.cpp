/*
 * Feeds hand-made samples to a FrameProfile and checks the figures, the ranking of slow frames and
 * the text report drawn from them, then checks that the CPU counter of the process grows with
 * work. Samples hold seconds while figures, limits and reports are in milliseconds, so the helper
 * converts at one place.
 */
#include "engine/platform/frame_profile.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

FrameSample frameOf(uint64_t n, double workMs, double swapMs = 0) {
    FrameSample s;
    s.frame = n;
    s[FramePhase::Work] = workMs / 1000;
    s[FramePhase::Swap] = swapMs / 1000;
    return s;
}

TEST(FrameProfile, FiguresLeaveOutTheWarmUpAndRankTheRest) {
    FrameProfile p(2);
    p.add(frameOf(1, 500));  // shader compiles, first uploads
    p.add(frameOf(2, 400));
    // These are frames 3 to 102, so the two slow warm-up frames would show at once as a worst of
    // 500.
    for (int i = 1; i <= 100; ++i) p.add(frameOf(uint64_t(i + 2), i));  // 1 .. 100 ms
    EXPECT_EQ(p.frames(), 100);
    FrameProfile::Figures f = p.figures(FramePhase::Work);
    EXPECT_NEAR(f.mean, 50.5, 1e-9);
    // By nearest rank, 0.99 of 100 frames is the 99th smallest, which took 99 ms.
    EXPECT_NEAR(f.p99, 99, 1e-9);
    EXPECT_NEAR(f.worst, 100, 1e-9);
    // 17 to 100 ms lie over the limit: 84 frames.
    EXPECT_EQ(p.framesOver(FramePhase::Work, 16.7), 84);
    EXPECT_EQ(p.figures(FramePhase::Physics).worst, 0);
}

TEST(FrameProfile, TheWorstFramesComeFirstAndAreTakenApart) {
    FrameProfile p(0);
    p.add(frameOf(7, 12, 5));
    p.add(frameOf(8, 21, 14));
    p.add(frameOf(9, 15, 6));
    std::vector<FrameSample> worst = p.worst(2);
    ASSERT_EQ(worst.size(), 2u);
    EXPECT_EQ(worst[0].frame, 8u);
    EXPECT_EQ(worst[1].frame, 9u);
    EXPECT_EQ(p.worst(10).size(), 3u);
    const std::string report = p.report(1);
    EXPECT_NE(report.find("Frame phases of 3 frames in ms (mean/p99/worst): interval 0.00/0.00/0.00, work 16.00/21.00/21.00"),
              std::string::npos) << report;
    EXPECT_NE(report.find("; 1 frames worked over 16.7 ms\n  frame 8: work 21.00 ms"), std::string::npos) << report;
    EXPECT_NE(report.find("swap 14.00)"), std::string::npos) << report;
    EXPECT_EQ(report.find("frame 9:"), std::string::npos) << report;
}

TEST(FrameProfile, WithoutFramesEverythingIsZero) {
    FrameProfile p;
    EXPECT_EQ(p.frames(), 0);
    EXPECT_EQ(p.figures(FramePhase::Work).p99, 0);
    EXPECT_TRUE(p.worst(5).empty());
    EXPECT_EQ(nearestRank({}, 0.99), 0);
    // However small the share, the rank is at least the first value.
    EXPECT_EQ(nearestRank({4}, 0.01), 4);
}

TEST(ProcessCpu, CountsTheProcessesWork) {
    ProcessCpu before = ProcessCpu::now();
    volatile double x = 0;
    // The volatile variable keeps the compiler from dropping the loop, which has to burn
    // measurable time.
    for (int i = 0; i < 20'000'000; ++i) x = x + 1e-9 * i;
    ProcessCpu after = ProcessCpu::now();
    EXPECT_GT(after.seconds, before.seconds);
    EXPECT_GE(after.preemptions, before.preemptions);
}

}  // namespace
}  // namespace iw
