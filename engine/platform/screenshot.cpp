/*
 * Flips a frame upside down, drops its alpha and hands it to stb_image_write, with the result told
 * as an error text that is empty on success.
 */
#include "engine/platform/screenshot.h"

#include "engine/core/assert.h"

#include <stb_image_write.h>

#include <vector>

namespace iw {

std::string writePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> bottomUpRgba) {
    IW_ASSERT(width > 0 && height > 0, "screenshot of an empty picture");
    IW_ASSERT(bottomUpRgba.size() == size_t(width) * size_t(height) * 4,
              "screenshot pixels do not match its size");
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // Output row 0 reads the last input row: with a height of 720, y = 0 takes row 719 and y =
        // 719 takes row 0.
        const uint8_t* from = bottomUpRgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* to = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
        return "cannot write the screenshot " + path;
    return "";
}

}  // namespace iw
