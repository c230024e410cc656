// What the particle fill budget of the Low preset costs the main thread in a frame, by the
// number of particles on the screen: their sides are sorted once to find the common cap.
// The sides spread like a wake's and some smoke's, near ones hundreds of pixels across.
#include "engine/render/particle_fill.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void capParticles(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<float> sides, scratch;
    double fill = 0;
    for (int i = 0; i < count; ++i) {
        float side = 2.0f + float((i * 7919) % 1000) * 0.3f;
        sides.push_back(side);
        fill += double(side) * side;
    }
    const float budget = float(fill * 0.25);
    for (auto _ : state) benchmark::DoNotOptimize(iw::particleSideCap(sides, budget, scratch));
    state.counters["particles"] = count;
}

}  // namespace

BENCHMARK(capParticles)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
