// The cost of one 0.02 s gameplay step headless while the player's warship sails the training
// (level 1): throttle up, a turn now and then, the camera following. Reports the median and
// the 99th percentile of the step's wall time; one frame runs exactly one physics step.
#include "app/wiring.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/naval/battle_ship.h"
#include "game/session/game_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kStep = 0.02f;

void sailingStep(benchmark::State& state) {
    // The process id in the name keeps two runs at once out of each other's folder; a leftover
    // with the same id is cleared before use.
    const fs::path data =
        fs::temp_directory_path() / ("ironwake-sailing-bench-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    const fs::path script = data / "sail.txt";
    std::ofstream(script) << "0.1 click Canvas/WelcomePanel/Close\n"
                             "0.2 click Canvas/InstructionPanel/OkButton\n"
                             "0.5 axis Vertical 1\n"
                             "6 axis Horizontal 0.3\n"
                             "8 axis Horizontal -0.3\n"
                             "10 axis Horizontal 0\n";
    std::vector<double> steps;
    for (auto _ : state) {
        iw::World world;
        world.log().setEcho(false);
        iw::registerAllTypes(world.types());
        iw::Options opt;
        opt.headless = true;
        opt.seed = 1;
        opt.dataDir = data.string();
        opt.inputScript = script.string();
        const char* assets = std::getenv("IW_ASSETS");
        // Both steps share one condition: the scene load is tried only when the services report no
        // error, and the comma expression sets the level before the load begins.
        if (!iw::addEngineServices(world, opt, assets ? assets : IW_SOURCE_ASSETS).empty() ||
            !(GameManager::Instance().CurrentLevel = 1,
              world.service<iw::SceneManager>()->loadSceneNow(std::string("Gameplay")))) {
            state.SkipWithError("the gameplay scene does not load");
            break;
        }
        while (world.time().unscaledTime < 1) world.frame(kStep);  // settle, dismiss
        // 1000 steps of 0.02 s are 20 s of game time, after about 1 s of untimed settling, so the
        // clicks and the throttle come before the timing and the turns at 6, 8 and 10 s fall
        // inside it.
        for (int i = 0; i < 1000; ++i) {
            auto begin = std::chrono::steady_clock::now();
            world.frame(kStep);
            steps.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        auto* ship = world.scene().findFirst<BattleShip>();
        // A ship that stayed near its start would still yield times, but not those of sailing, so
        // the run ends as an error.
        if (!ship || ship->transform().position().z < 50) {
            state.SkipWithError("the warship did not sail");
            break;
        }
        double total = 0;
        // Earlier iterations left their samples in the list too; the last 1000 belong to this one.
        for (size_t i = steps.size() - 1000; i < steps.size(); ++i) total += steps[i];
        state.SetIterationTime(total);
    }
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        // Three full iterations give 3000 sorted samples: the median is at index 1500, the 99th
        // percentile at 2970.
        state.counters["median_us"] = steps[steps.size() / 2] * 1e6;
        state.counters["p99_us"] = steps[steps.size() * 99 / 100] * 1e6;
        state.counters["worst_us"] = steps.back() * 1e6;
    }
    fs::remove_all(data);
}
// Manual time keeps loading and settling out of the reported figure.
BENCHMARK(sailingStep)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
