/*
 * Checks the benchmark's summary of step costs, its one-line report and the input script it makes
 * up for itself. The script goes through parseInputScript, so text that the parser refuses fails
 * here.
 */
#include "app/benchmark.h"

#include "engine/input/scripted_input.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

TEST(Benchmark, FiguresAreNearestRankOverTheSortedCosts) {
    std::vector<double> costs;
    for (int i = 100; i >= 1; --i) costs.push_back(i);  // 1..100 ms, in reverse
    const StepCosts s = summarise(costs);
    EXPECT_EQ(s.frames, 100);
    // Nearest rank picks a measured cost and does not average: of 100 costs the median is the
    // 50th, so 50 and not 50.5.
    EXPECT_DOUBLE_EQ(s.median, 50);
    EXPECT_DOUBLE_EQ(s.p90, 90);
    EXPECT_DOUBLE_EQ(s.p99, 99);
    EXPECT_DOUBLE_EQ(s.worst, 100);
    const StepCosts one = summarise({3.5});
    EXPECT_DOUBLE_EQ(one.median, 3.5);
    EXPECT_DOUBLE_EQ(one.p99, 3.5);
    EXPECT_EQ(summarise({}).frames, 0);
}

TEST(Benchmark, TheReportNamesEveryFigure) {
    const std::string line = describe(StepCosts{3000, 0.25, 0.5, 1.25, 4}, 5);
    EXPECT_EQ(line, "benchmark level 5: 3000 frames, per step median 0.250 ms, p90 0.500 ms, p99 1.250 ms, worst 4.000 ms");
}

TEST(Benchmark, TheAutomaticInputIsAValidScriptThatFiresToTheEnd) {
    const std::string text = automaticBenchmarkInput(20);
    const InputScriptResult r = parseInputScript(text, "automatic input");
    ASSERT_TRUE(r.script.has_value()) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_NE(text.find("click Canvas/InstructionPanel/OkButton"), std::string::npos);
    // For 20 s a tap is still due at 19.75 s, while one at 20.25 s would lie past the end.
    EXPECT_NE(text.find("19.75 button Fire1 tap"), std::string::npos);
    EXPECT_EQ(text.find("20.25 button Fire1"), std::string::npos);
}

}  // namespace
}  // namespace iw
