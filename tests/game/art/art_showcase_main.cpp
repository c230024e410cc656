// Opens a window on the art showcase (see game/art/art_showcase.h): the window's options as
// the game takes them, for scripts/screenshot --showcase and timed runs of the renderer.
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/run_windowed.h"
#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui_system.h"
#include "game/art/art_showcase.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    iw::WindowOptions window;
    std::string error = iw::takeWindowOptions(args, window);
    if (error.empty() && args.size() == 2 && args[0] == "--frames") {
        window.frames = std::atoi(args[1].c_str());
        args.clear();
    }
    if (error.empty() && !args.empty()) error = "unknown option " + args.front();
    if (!error.empty()) {
        std::fprintf(stderr, "iw_art_showcase: %s\noptions:\n%s  --frames N            stop after N frames\n",
                     error.c_str(), iw::windowUsage().c_str());
        return 2;
    }
    iw::World world;
    world.addService(std::make_unique<iw::Display>());
    world.addService(std::make_unique<iw::Input>());
    world.addService(std::make_unique<iw::RenderSettings>());
    world.addService(std::make_unique<iw::UISystem>());
    art::buildArtShowcase(world.scene());
    return iw::runWindowed(world, window);
}
