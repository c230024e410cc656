/*
 * Renders the scene offscreen into renderbuffers and blits the colour to the window. A frame calls
 * begin, draws, then present, which reads the size begin recorded. Storage is rebuilt only when
 * the size changes or no framebuffer exists.
 */
#include "engine/render/gl/scene_target.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {

// Pixels repeated a whole number of times look sharp; a smooth filter would only blur them
// (and costs a software renderer a quarter of its frame).
bool wholeFactor(int window, int picture) { return picture > 0 && window % picture == 0; }

}  // namespace

// 1080 at 0.5 gives 540; 1 at 0.25 rounds to 0 and is raised to 1.
int SceneTarget::scaledSide(int side, float scale) { return std::max(1, int(std::lround(float(side) * scale))); }

const char* SceneTarget::begin(int width, int height) {
    if (!framebuffer || width != wide || height != high) {
        release();
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        wide = width;
        high = height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Release zeroes the handles and rebinds the window, so the next begin tries again
            // instead of reusing an incomplete framebuffer.
            release();
            return "the scaled scene's framebuffer is incomplete";
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return "";
}

void SceneTarget::present(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test would clip the blit; it stays disabled afterwards.
    glDisable(GL_SCISSOR_TEST);
    // 960 to 1920 divides evenly and uses nearest; 1440 to 1920 leaves 480, so linear. Both sides
    // must divide.
    glBlitFramebuffer(0, 0, wide, high, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      wholeFactor(width, wide) && wholeFactor(height, high) ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTarget::release() {
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed handles make a second release harmless.
    framebuffer = color = depth = 0;
    wide = high = 0;
}

}  // namespace iw
