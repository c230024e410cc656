// The screen the game draws to: its size in pixels. Headless runs use a settable size; the
// window backend keeps it in step with the window.
#pragma once

#include "engine/core/service.h"

namespace iw {

class Display : public Service {
public:
    int width = 1920;
    int height = 1080;
    float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

}  // namespace iw
