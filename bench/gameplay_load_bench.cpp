// How long the gameplay scene takes to load headless, with the generated sounds already kept
// in the data folder (every start after the first) and with an empty data folder; and, beside
// it, with every level and player form built rather than the played ones only.
#include "app/wiring.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path benchFolder() {
    return fs::temp_directory_path() / ("ironwake-load-bench-" + std::to_string(::getpid()));
}

// Seconds to load the scene in a world wired as the game wires it.
double loadGameplay(const fs::path& data, bool everyPart = false) {
    iw::World world;
    world.log().setEcho(false);
    iw::registerAllTypes(world.types());
    iw::Options opt;
    opt.headless = true;
    opt.seed = 1;
    opt.dataDir = data.string();
    const char* assets = std::getenv("IW_ASSETS");
    if (!iw::addEngineServices(world, opt, assets ? assets : IW_SOURCE_ASSETS).empty()) return -1;
    if (everyPart) world.service<iw::SceneManager>()->chooseParts = iw::buildEveryPart;
    auto begin = std::chrono::steady_clock::now();
    bool loaded = world.service<iw::SceneManager>()->loadSceneNow(std::string("Gameplay"));
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return loaded ? took.count() : -1;
}

void gameplayLoad(benchmark::State& state) {
    bool keptSounds = state.range(0) != 0;
    fs::path data = benchFolder();
    fs::remove_all(data);
    if (keptSounds) loadGameplay(data);
    for (auto _ : state) {
        if (!keptSounds) fs::remove_all(data);
        double seconds = loadGameplay(data);
        if (seconds < 0) {
            state.SkipWithError("the gameplay scene does not load");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(data);
}
BENCHMARK(gameplayLoad)->ArgName("keptSounds")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// With the sounds kept: the cost of the levels and forms that one load never plays.
void gameplayLoadEveryPart(benchmark::State& state) {
    fs::path data = benchFolder();
    fs::remove_all(data);
    loadGameplay(data, true);
    for (auto _ : state) {
        double seconds = loadGameplay(data, true);
        if (seconds < 0) {
            state.SkipWithError("the gameplay scene does not load");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(data);
}
BENCHMARK(gameplayLoadEveryPart)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
