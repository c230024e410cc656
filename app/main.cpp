// Ironwake's entry point: reads the options, builds the world with its services and runs the
// frame loop.
#include "app/options.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/clock.h"
#include "engine/services/random.h"
#include "engine/services/stored_settings.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "ironwake: %s\n", message.c_str());
    return 2;
}

std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0, ec) : self;
}

void addServices(iw::World& world, const iw::Options& opt) {
    std::filesystem::path data = opt.dataDir;
    if (data.empty()) data = iw::StoredSettings::defaultFolder().value_or("");
    if (data.empty())
        world.log().error("No data folder (set HOME or give --data-dir): settings stay in memory");
    world.addService(std::make_unique<iw::StoredSettings>(world.log(), data));
    world.addService(std::make_unique<iw::Clock>());
    // Without --seed every run differs; the log keeps the seed so a run can be repeated.
    uint64_t seed =
        opt.seed ? *opt.seed : (uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    world.addService(std::make_unique<iw::Random>(seed));
    world.log().info(iw::str("Random seed ", seed));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    iw::ParseResult parsed = iw::parseOptions(args);
    if (!parsed.error.empty()) return fail(parsed.error + "\n" + iw::usage());
    const iw::Options& opt = parsed.options;
    if (opt.help) {
        std::printf("%s", iw::usage().c_str());
        return 0;
    }
    iw::AssetsDir assets =
        iw::findAssetsDir(opt, std::getenv("IW_ASSETS"), executablePath(argv[0]), IW_SOURCE_ASSETS);
    if (!assets.error.empty()) return fail(assets.error);

    iw::World world;
    if (!opt.logFile.empty() && !world.log().openFile(opt.logFile))
        return fail("cannot write the log file " + opt.logFile);
    if (!opt.headless) world.log().info("The windowed game is not built yet; running headless");
    if (std::string e = iw::addSceneServices(world, assets.path); !e.empty()) return fail(e);
    addServices(world, opt);
    auto& scenes = *world.service<iw::SceneManager>();
    if (!scenes.loadSceneNow(opt.scene))
        return fail("the start scene does not load (see the log above)");

    world.log().info("Ironwake started (headless) in scene \"" + scenes.sceneName() + "\"");
    for (int n = 0; !scenes.quitRequested(); ++n) {
        if (opt.frames >= 0 && n >= opt.frames) break;
        if (opt.seconds >= 0 && world.time().unscaledTime + 1e-9 >= opt.seconds) break;
        world.frame(opt.frameTime);
    }
    world.log().info(iw::str("Ironwake stopped after ", world.time().frame, " frames"));
    return 0;
}
