// The benchmark run: plays a level headless for a fixed time in fixed steps and reports what
// one step of the game costs, so machines and changes can be compared.
#pragma once

#include <string>
#include <vector>

namespace iw {

class World;
struct Options;

struct StepCosts {
    int frames = 0;
    double median = 0, p90 = 0, p99 = 0, worst = 0;  // milliseconds per step
};

// The figures of a list of step costs in milliseconds (nearest-rank percentiles).
StepCosts summarise(std::vector<double> costs);
std::string describe(const StepCosts& costs, int level);
// The input a benchmark plays when no script is given: dismiss the level's instructions,
// aim, sail ahead and fire whenever the guns allow, for `seconds`.
std::string automaticBenchmarkInput(float seconds);
// Runs the loaded world for the options' time (60 s by default) and times every step.
StepCosts runBenchmark(World& world, const Options& opt);

}  // namespace iw
