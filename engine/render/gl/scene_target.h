// The 3D scene's own picture when it is drawn below the window's size: a colour and depth
// framebuffer of the scaled size, stretched onto the window before the UI is drawn on top.
#pragma once

#include "engine/render/gl/gl_api.h"

namespace iw {

class SceneTarget {
public:
    // The scaled size of a window side: at least one pixel.
    static int scaledSide(int side, float scale);

    SceneTarget() = default;
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;
    ~SceneTarget() { release(); }

    // Makes the picture `width` x `height` (kept while the size stays) and draws into it; "" or
    // why it cannot be drawn into.
    const char* begin(int width, int height);
    // Stretches the picture over the window's `width` x `height` and draws into the window again.
    void present(int width, int height);
    void release();

private:
    GLuint framebuffer = 0, color = 0, depth = 0;
    int wide = 0, high = 0;
};

}  // namespace iw
