// Screenshots: a frame's pixels written to a PNG file, for looking at the game on machines
// without a screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace iw {

// Writes RGBA pixels, rows from the bottom up as OpenGL reads them, as an RGB PNG with the
// top row first (the screen has no transparency, so alpha is dropped). Returns "" or why the
// file could not be written.
std::string writePng(const std::string& path, int width, int height,
                     std::span<const uint8_t> bottomUpRgba);

}  // namespace iw
