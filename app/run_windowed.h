// Runs the game in a window: adds the window's backends to the world (the display size, the
// OpenGL renderer, the device input, the OpenAL audio), then runs frames until the window
// closes, the game quits, the frame count is reached or the screenshot is written. The
// headless run's services are wired in wiring.h; this adds what only a window has.
#pragma once

#include "engine/platform/window_options.h"

namespace iw {

class World;

// Returns the process's exit status: 0 when it ran and stopped as asked, 1 when there is no
// window to run in (the log says why and how to run headless or under Xvfb) or a screenshot
// could not be taken. The world keeps its scene; the window's services stop drawing and
// reading before this returns.
int runWindowed(World& world, const WindowOptions& options);

// What to tell a user on a machine without a display.
const char* noDisplayAdvice();

}  // namespace iw
