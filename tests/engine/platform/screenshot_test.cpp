/*
 * Writes tiny images with writePng and reads them back with stb_image to check row order, channels
 * and the error text, where an empty string means success.
 */
#include "engine/platform/screenshot.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <vector>

namespace iw {
namespace {

std::filesystem::path tempFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string("iw_screenshot_") + name);
}

TEST(Screenshot, WritesTheTopRowFirstAndDropsAlpha) {
    // Two rows as OpenGL reads them: the bottom (red, green) first, then the top (blue, white).
    const std::vector<uint8_t> px = {255, 0, 0, 10,   0, 255, 0, 20,
                                     0, 0, 255, 30,   255, 255, 255, 40};
    auto path = tempFile("rows.png");
    ASSERT_EQ(writePng(path.string(), 2, 2, px), "");
    int w = 0, h = 0, channels = 0;
    // A last argument of 0 keeps the channel count of the file; asking for 4 would hide whether
    // alpha was dropped.
    unsigned char* read = stbi_load(path.string().c_str(), &w, &h, &channels, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(channels, 3);
    // Blue, white, red, green: the rows are swapped, but the pixels within a row keep their order.
    const std::vector<uint8_t> expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::vector<uint8_t>(read, read + 12), expected);
    stbi_image_free(read);
    std::filesystem::remove(path);
}

TEST(Screenshot, SaysWhyWhenTheFileCannotBeWritten) {
    // The four bytes fit a 1x1 image, so the path is the sole cause of failure.
    const std::vector<uint8_t> px(4, 0);
    EXPECT_EQ(writePng("/nonexistent-folder/shot.png", 1, 1, px),
              "cannot write the screenshot /nonexistent-folder/shot.png");
}

}  // namespace
}  // namespace iw
