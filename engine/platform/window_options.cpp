/*
 * Takes the window's options out of the command line and leaves the rest for others to read. Each
 * option is checked as it is met, and the first bad one ends the parsing with a message, while an
 * empty string means success. The usage text and the parser list the options separately, so a new
 * option has to be added to both.
 */
#include "engine/platform/window_options.h"

#include "engine/core/parse.h"

#include <algorithm>
#include <iterator>

namespace iw {

namespace {

// "1280x720" into its two parts.
bool parseSize(const std::string& text, int& w, int& h) {
    // Splits at the first x, so "1280x720" gives 1280 and 720. Both sides must be numbers from 1
    // to 16384.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && w > 0 &&
           h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

// The seconds each frame moves the game on, or 0 when no step is fixed. A step given by the user
// comes first; otherwise capturing uses 1/60 s, so 60 captured frames cover one second of game
// however long they take to write.
float WindowOptions::frameStep() const {
    if (fixedFrameTime > 0) return fixedFrameTime;
    return capturing() ? 1.0f / 60.0f : 0.0f;
}

std::string windowUsage() {
    return "  --size WxH            window size in pixels (default 1280x720)\n"
           "  --fullscreen          fill the screen\n"
           "  --gles                use an OpenGL ES 3.0 context\n"
           "  --fps N               frames per second to pace to (default 60, 0: unpaced)\n"
           "  --fixed-step S        every frame moves the game on S seconds\n"
           "  --screenshot FILE     write a PNG of one frame and stop\n"
           "  --screenshot-frame N  the frame to capture (default 1), or to start capturing at\n"
           "  --capture DIR         write frames as numbered PNGs into DIR until the run stops\n"
           "  --capture-every N     capture every Nth frame (default 1)\n"
           "  --hide-ui             draw the scene without the UI over it\n"
           "  --timings             log the frame rate and render cost when stopping\n"
           "  --nav-debug           draw the navigation mesh and the agents' paths\n"
           "  --graphics Q          low, medium or high for this run (default: as last chosen)\n";
}

// On success `args` keeps only what was not recognised, in its old order. On an error `args` is
// unchanged, but `out` may already hold earlier options and even the rejected value, so the caller
// should not go on with it.
std::string takeWindowOptions(std::vector<std::string>& args, WindowOptions& out) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // The reference stays good while a value is fetched, because `args` is not changed until
        // the loop is over.
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not look at it again as an option. The next
        // argument is taken whatever it looks like, even if it begins with dashes.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--gles") {
            out.gles = true;
        } else if (a == "--timings") {
            out.timings = true;
        } else if (a == "--nav-debug") {
            out.navDebug = true;
        } else if (a == "--hide-ui") {
            out.hideUi = true;
        } else if (a == "--size") {
            if (!value(v)) return a + " needs a value";
            if (!parseSize(v, out.width, out.height)) return "--size needs a size like 1280x720, got " + v;
        } else if (a == "--fps") {
            if (!value(v)) return a + " needs a value";
            // Numbers are parsed straight into the options and checked afterwards. Zero is allowed
            // here, as it turns pacing off.
            if (!parseNumber(v, out.targetFps) || out.targetFps < 0 || out.targetFps > 1000)
                return "--fps needs a whole number from 0 to 1000, got " + v;
        } else if (a == "--fixed-step") {
            if (!value(v)) return a + " needs a value";
            // Zero is refused, since in the options it stands for no fixed step.
            if (!parseNumber(v, out.fixedFrameTime) || out.fixedFrameTime <= 0 ||
                out.fixedFrameTime > 1)
                return "--fixed-step needs a number of seconds in (0, 1], got " + v;
        } else if (a == "--graphics") {
            if (!value(v)) return a + " needs a value";
            const char* names[] = {"low", "medium", "high"};
            auto it = std::find(std::begin(names), std::end(names), v);
            if (it == std::end(names)) return "--graphics needs low, medium or high, got " + v;
            // The place in the list is the quality: low is 0, medium 1 and high 2.
            out.graphicsQuality = int(it - std::begin(names));
        } else if (a == "--screenshot") {
            // An empty name is refused as well as a missing one.
            if (!value(out.screenshotFile) || out.screenshotFile.empty())
                return a + " needs a file name";
        } else if (a == "--capture") {
            if (!value(out.captureFolder) || out.captureFolder.empty()) return a + " needs a folder";
        } else if (a == "--capture-every") {
            if (!value(v)) return a + " needs a value";
            if (!parseNumber(v, out.captureEvery) || out.captureEvery < 1)
                return "--capture-every needs a whole number from 1, got " + v;
        } else if (a == "--screenshot-frame") {
            if (!value(v)) return a + " needs a value";
            if (!parseNumber(v, out.screenshotFrame) || out.screenshotFrame < 1)
                return "--screenshot-frame needs a whole number from 1, got " + v;
        } else {
            // Not an error here: the caller decides what an unknown argument means.
            rest.push_back(a);
        }
    }
    args = std::move(rest);
    return "";
}

}  // namespace iw
