// Ironwake's entry point: reads the options, builds the world and runs the frame loop.
#include "app/options.h"
#include "engine/core/world.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    iw::ParseResult parsed = iw::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ironwake: %s\n%s", parsed.error.c_str(), iw::usage().c_str());
        return 2;
    }
    const iw::Options& opt = parsed.options;
    if (opt.help) {
        std::printf("%s", iw::usage().c_str());
        return 0;
    }

    iw::World world;
    if (!opt.logFile.empty() && !world.log().openFile(opt.logFile)) return 1;
    world.log().info("Ironwake started (headless)");
    for (int n = 0;; ++n) {
        if (opt.frames >= 0 && n >= opt.frames) break;
        if (opt.seconds >= 0 && world.time().unscaledTime + 1e-9 >= opt.seconds) break;
        world.frame(opt.frameTime);
    }
    world.log().info(iw::str("Ironwake stopped after ", world.time().frame, " frames"));
    return 0;
}
