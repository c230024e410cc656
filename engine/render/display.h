// The screen the game draws to: its size in pixels. Headless runs use a settable size; the
// window backend keeps it in step with the window.
#pragma once

#include "engine/core/math.h"
#include "engine/core/service.h"

namespace iw {

class Display : public Service {
public:
    int width = 1920;
    int height = 1080;
    float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

// The size in pixels of the world's Display, or the default 1920 x 1080 when it has none.
Vec2 screenSize(const World& world);

}  // namespace iw
