// A TrueType font baked with stb_truetype into a bitmap of glyphs at one size, with the
// metrics that lay text out: advances, kerning, ascent, descent and line gap. It holds the
// glyphs of Latin-1; any other character draws as '?'.
#pragma once

#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace iw {

class FontAtlas {
public:
    struct Glyph {
        Vec2 min{0}, max{0};      // the glyph's box from the pen on the baseline, pixels, y up
        // In the bitmap, whose v grows downward from its first row: uvMin is the texture
        // coordinate of the box's bottom left corner, uvMax of its top right.
        Vec2 uvMin{0}, uvMax{0};
        float advance = 0;        // pixels to the next pen position
    };

    static constexpr char32_t firstChar = 32;
    static constexpr char32_t lastChar = 255;

    // Bakes a font file's data at `pixelsPerEm` (the font size as UI toolkits mean it).
    // Returns null with the reason in `why` when the data is no font.
    static std::unique_ptr<FontAtlas> bake(const std::vector<uint8_t>& ttf, float pixelsPerEm,
                                           std::string& why);
    // The whole file, or false when it cannot be read.
    static bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

    float size() const { return pixelsPerEm; }
    float ascent() const { return ascentPx; }    // above the baseline, positive
    float descent() const { return descentPx; }  // below the baseline, negative
    float lineHeight() const { return ascentPx - descentPx + lineGapPx; }
    const Glyph& glyph(char32_t c) const;
    // Pen adjustment between two neighbours (negative pulls them together).
    float kerning(char32_t left, char32_t right) const;

    int width() const { return bitmapWidth; }
    int height() const { return bitmapHeight; }
    // One byte of coverage per pixel, the top row first.
    const std::vector<uint8_t>& pixels() const { return bitmap; }

private:
    static constexpr size_t glyphCount = lastChar - firstChar + 1;
    static constexpr int kernFirst = 32, kernLast = 126, kernSpan = kernLast - kernFirst + 1;

    float pixelsPerEm = 0;
    float ascentPx = 0, descentPx = 0, lineGapPx = 0;
    std::array<Glyph, glyphCount> glyphs{};
    std::vector<float> kerns;  // printable ASCII pairs, kernSpan x kernSpan
    int bitmapWidth = 0, bitmapHeight = 0;
    std::vector<uint8_t> bitmap;
};

}  // namespace iw
