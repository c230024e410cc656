// Ironwake's entry point: reads the options, builds the world with its services and runs the
// frame loop.
#include "app/benchmark.h"
#include "app/options.h"
#include "app/wiring.h"
#include "engine/core/world.h"
#include "app/run_windowed.h"
#include "engine/scene/scene_manager.h"
#include "game/session/game_manager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Set-up errors leave through here with status 2, which keeps them apart from the 0 and 1 that
// runWindowed returns.
int fail(const std::string& message) {
    std::fprintf(stderr, "ironwake: %s\n", message.c_str());
    return 2;
}

std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    // The link names the running binary even when it was started through PATH, where argv[0] may
    // hold no folder. Where it cannot be read, argv[0] is taken relative to the current folder.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0, ec) : self;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe (ironwake ... | head) or a file-size limit then fails the write, which is
    // reported, instead of killing the game without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    iw::WindowOptions window;
    // Window options come first: parseOptions below refuses a word it does not know, so they have
    // to be out of args by then.
    if (std::string e = iw::takeWindowOptions(args, window); !e.empty())
        return fail(e + "\n" + iw::usage() + iw::windowUsage());
    iw::ParseResult parsed = iw::parseOptions(args);
    if (!parsed.error.empty()) return fail(parsed.error + "\n" + iw::usage() + iw::windowUsage());
    const iw::Options& opt = parsed.options;
    if (opt.help) {
        std::printf("%s%s", iw::usage().c_str(), iw::windowUsage().c_str());
        return 0;
    }
    iw::AssetsDir assets =
        iw::findAssetsDir(opt, std::getenv("IW_ASSETS"), executablePath(argv[0]), IW_SOURCE_ASSETS);
    if (!assets.error.empty()) return fail(assets.error);

    iw::World world;
    // Opened before the services are added, so that their messages, the random seed among them,
    // can reach the file too.
    if (!opt.logFile.empty() && !world.log().openFile(opt.logFile))
        return fail("cannot write the log file " + opt.logFile);
    iw::registerAllTypes(world.types());
    if (std::string e = iw::addEngineServices(world, opt, assets.path); !e.empty()) return fail(e);
    // The level and vehicle a run starts with, as the menus would have chosen them.
    if (opt.level) GameManager::Instance().CurrentLevel = *opt.level;
    // Set before the scene loads, so that objects starting with it can read the choice.
    if (opt.vehicle) GameManager::Instance().vehicleSelected = *opt.vehicle;
    // SceneManager must be there by now: the pointer is used without a test, after
    // addEngineServices has reported success.
    auto& scenes = *world.service<iw::SceneManager>();
    if (!scenes.loadSceneNow(opt.scene))
        return fail("the start scene does not load (see the log above)");

    if (opt.benchmark) {
        const iw::StepCosts costs = iw::runBenchmark(world, opt);
        std::printf("%s\n", iw::describe(costs, *opt.benchmark).c_str());
        return 0;
    }
    if (!opt.headless) {
        // --frames is read by parseOptions, so the window's options get it here.
        window.frames = opt.frames;
        world.log().info("Ironwake started (windowed) in scene \"" + scenes.sceneName() + "\"");
        int status = iw::runWindowed(world, window);
        world.log().info(iw::str("Ironwake stopped after ", world.time().frame, " frames"));
        return status;
    }
    world.log().info("Ironwake started (headless) in scene \"" + scenes.sceneName() + "\"");
    if (opt.frames < 0 && opt.seconds < 0)
        world.log().info("Running until the game quits: give --frames or --seconds to stop sooner");
    for (int n = 0; !scenes.quitRequested(); ++n) {
        // Both limits are tested before a frame runs, so --frames 0 stops without one and --frames
        // 3 runs n = 0, 1 and 2.
        if (opt.frames >= 0 && n >= opt.frames) break;
        if (opt.seconds >= 0 && world.time().unscaledTime + iw::kTimeSlack >= opt.seconds) break;
        world.frame(opt.frameTime);
    }
    world.log().info(iw::str("Ironwake stopped after ", world.time().frame, " frames"));
    return 0;
}
