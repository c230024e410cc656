// Opens a window on the art showcase (see game/art/art_showcase.h): the window's options as
// the game takes them, for scripts/screenshot --showcase and timed runs of the renderer.
#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "app/run_windowed.h"
#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "engine/scene/asset_store.h"
#include "engine/ui/ui_system.h"
#include "game/art/art_showcase.h"

#include <cstdio>
#include <cstdlib>

// Options are taken off the list in steps, each step skipped once an error is set, and whatever is
// left over counts as unknown. No service is made until the list is clear.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    iw::WindowOptions window;
    std::string error = iw::takeWindowOptions(args, window);
    bool closeUp = false;
    // Looked for only at the front, before --frames: "--figures --frames 5" leaves the pair the
    // next check wants, while "--frames 5 --figures" leaves three words and ends as unknown option
    // --frames.
    if (error.empty() && !args.empty() && args[0] == "--figures") {
        closeUp = true;
        args.erase(args.begin());
    }
    if (error.empty() && args.size() == 2 && args[0] == "--frames") {
        window.frames = std::atoi(args[1].c_str());
        args.clear();
    }
    // A --frames without its number also ends here, as the check above wants exactly two words.
    if (error.empty() && !args.empty()) error = "unknown option " + args.front();
    if (!error.empty()) {
        std::fprintf(stderr, "iw_art_showcase: %s\noptions:\n%s  --frames N            stop after N frames\n"
                     "  --figures             the camera close to the animated figures\n",
                     error.c_str(), iw::windowUsage().c_str());
        return 2;
    }
    iw::World world;
    world.addService(std::make_unique<iw::Display>());
    world.addService(std::make_unique<iw::Input>());
    world.addService(std::make_unique<iw::RenderSettings>());
    world.addService(std::make_unique<iw::UISystem>());
    iw::registerAnimAssets(world.addService(std::make_unique<iw::AssetStore>(IW_SOURCE_ASSETS)));
    world.addService(std::make_unique<iw::AnimationSystem>());
    art::buildArtShowcase(world.scene());
    // Comes after the build, since it works on the scene that call has just filled.
    if (closeUp) art::lookAtFigures(world.scene());
    return iw::runWindowed(world, window);
}
