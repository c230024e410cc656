// The picture of a playing video on the window: a texture refreshed when the picture
// changes, copied onto the window kept to its aspect. Full screen it covers everything on
// black; otherwise it sits in the middle at its own size, over the UI.
#pragma once

#include "engine/render/gl/gl_api.h"

#include <cstdint>

namespace iw {

struct VideoPicture;

class VideoQuad {
public:
    VideoQuad() = default;
    VideoQuad(const VideoQuad&) = delete;
    VideoQuad& operator=(const VideoQuad&) = delete;
    ~VideoQuad() { release(); }

    // `picture` may be null (the first picture is not decoded yet): full screen shows black.
    void draw(const VideoPicture* picture, uint64_t number, int width, int height, bool fullScreen);
    void release();

private:
    void upload(const VideoPicture& picture, uint64_t number);

    GLuint texture = 0, framebuffer = 0;
    int wide = 0, high = 0;
    uint64_t uploaded = 0;
};

}  // namespace iw
