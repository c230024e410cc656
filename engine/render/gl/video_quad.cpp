/*
 * Keeps the current video picture in a texture and blits it to the window through a read
 * framebuffer, without a shader. draw() calls upload() first, which rebuilds both GL objects when
 * the size changes and sets the dimensions the fitting uses.
 */
#include "engine/render/gl/video_quad.h"

#include "engine/services/video_decoder.h"

#include <algorithm>
#include <cmath>

namespace iw {

void VideoQuad::upload(const VideoPicture& picture, uint64_t number) {
    if (!texture || picture.width != wide || picture.height != high) {
        release();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        wide = picture.width;
        high = picture.height;
        // New storage holds no picture yet, so the remembered number is cleared to let the next
        // nonzero one upload.
        uploaded = 0;
    }
    // The same number means the same picture, so drawing it again costs no transfer.
    if (number == uploaded) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, wide, high, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    uploaded = number;
}

void VideoQuad::draw(const VideoPicture* picture, uint64_t number, int width, int height, bool fullScreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scissor test would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    if (fullScreen) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Comes after the clear, so full screen is black even without a picture, and before the
    // divisions by the picture's size.
    if (!picture || picture->width <= 0 || picture->height <= 0 || width <= 0 || height <= 0) return;
    upload(*picture, number);
    // Full screen it fills the window's width or height, whichever comes first.
    float fit = fullScreen ? std::min(float(width) / float(wide), float(height) / float(high))
                           : std::min({1.0f, float(width) / float(wide), float(height) / float(high)});
    int w = int(std::lround(float(wide) * fit)), h = int(std::lround(float(high) * fit));
    int x = (width - w) / 2, y = (height - h) / 2;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The picture's rows run top first; the window's bottom first: the copy turns them over.
    glBlitFramebuffer(0, 0, wide, high, x, y + h, x + w, y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Needs the GL context current while objects exist; the zeroed names make a repeated call
// harmless.
void VideoQuad::release() {
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (texture) glDeleteTextures(1, &texture);
    texture = framebuffer = 0;
    wide = high = 0;
    uploaded = 0;
}

}  // namespace iw
