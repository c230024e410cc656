/*
 * Times a headless run step by step and boils the list of costs down to a few figures. The text
 * from automaticBenchmarkInput has to be parsed and added to the world before runBenchmark steps
 * it. runBenchmark hands its list to summarise, and describe turns the result into one line of
 * text.
 */
#include "app/benchmark.h"

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/frame_profile.h"
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace iw {

namespace {
constexpr float kDefaultSeconds = 60;
}  // namespace

StepCosts summarise(std::vector<double> costs) {
    StepCosts s;
    s.frames = int(costs.size());
    // An empty list keeps the zero figures, as back() below needs at least one cost.
    if (costs.empty()) return s;
    std::sort(costs.begin(), costs.end());
    s.median = nearestRank(costs, 0.5);
    s.p90 = nearestRank(costs, 0.9);
    s.p99 = nearestRank(costs, 0.99);
    s.worst = costs.back();
    return s;
}

std::string describe(const StepCosts& c, int level) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "benchmark level %d: %d frames, per step median %.3f ms, p90 %.3f ms, p99 %.3f ms, worst %.3f ms",
                  level, c.frames, c.median, c.p90, c.p99, c.worst);
    return line;
}

std::string automaticBenchmarkInput(float seconds) {
    std::string s = "0.5 click Canvas/InstructionPanel/OkButton\n1 button Fire2 tap\n"
                    "1.5 axis \"Mouse Y\" 1\n2.5 axis \"Mouse Y\" 0\n3 axis Vertical 0.5\n";
    char line[64];
    // Both 3.25 and 0.5 are exact in binary, so the times do not drift: 60 s gives 114 taps, from
    // 3.25 to 59.75.
    for (float t = 3.25f; t < seconds; t += 0.5f) {
        std::snprintf(line, sizeof line, "%g button Fire1 tap\n", t);
        s += line;
    }
    return s;
}

StepCosts runBenchmark(World& world, const Options& opt) {
    using Clock = std::chrono::steady_clock;
    const float seconds = opt.seconds >= 0 ? opt.seconds : kDefaultSeconds;
    auto* scenes = world.service<SceneManager>();
    std::vector<double> costs;
    costs.reserve(size_t(seconds / opt.frameTime) + 1);
    // The slack stops a sum of steps that lands just under the limit from costing one step more.
    while (world.time().unscaledTime + kTimeSlack < seconds && !(scenes && scenes->quitRequested())) {
        const auto start = Clock::now();
        world.frame(opt.frameTime);
        costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return summarise(std::move(costs));
}

}  // namespace iw
