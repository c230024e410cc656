// How the windowed game runs: the window's size and mode, the frame pacing, a screenshot to
// take and when to stop. The command line fills it through takeWindowOptions.
#pragma once

#include <string>
#include <vector>

namespace iw {

struct WindowOptions {
    int width = 1280;              // pixels inside the window
    int height = 720;
    bool fullscreen = false;       // the desktop's own size and mode
    bool gles = false;             // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
    std::string title = "Ironwake";
    int targetFps = 60;            // 0: no pacing, as fast as the machine goes
    int frames = -1;               // stop after this many frames (-1: when the window closes)
    // Seconds each frame moves the game on; 0 takes the real time. A screenshot run uses 1/60
    // unless set, so that frame N shows the same moment on every machine (a capture too).
    float fixedFrameTime = 0;
    std::string screenshotFile;    // write frame screenshotFrame to this PNG, then stop
    int screenshotFrame = 1;       // 1 is the first frame
    // Write every captureEvery-th frame from screenshotFrame on as a numbered PNG into this
    // folder (00001.png, ...), until the run stops: the pictures of a film.
    std::string captureFolder;
    int captureEvery = 1;
    bool hideUi = false;           // draw the scene alone (the intro film is shot so)
    bool timings = false;          // log the frame rate and the render cost when stopping
    bool navDebug = false;         // draw the navigation mesh and the agents' paths
    int graphicsQuality = -1;      // 0 low, 1 medium, 2 high for this run; -1: the stored one

    bool capturing() const { return !screenshotFile.empty() || !captureFolder.empty(); }
    // The frame time the loop uses: the fixed one, or 0 for the real time.
    float frameStep() const;
};

// Takes the window's options out of args and leaves the rest in order. Returns "" or an
// error naming the bad argument.
std::string takeWindowOptions(std::vector<std::string>& args, WindowOptions& out);
// The lines of the usage text for these options.
std::string windowUsage();

}  // namespace iw
