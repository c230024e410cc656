// Lays UTF-8 text out in a box with a baked font: lines broken at '\n' and, when wrapping,
// before a word that would cross the box's right edge (a word wider than the box keeps its
// own line and overflows); each line aligned across the box and the block aligned up or
// down in it. Text that does not fit below the box overflows it. Positions are screen
// pixels, y up; pens start on whole pixels so that glyphs stay crisp.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl/font_atlas.h"

#include <string_view>
#include <vector>

namespace iw {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

struct GlyphQuad {
    Vec2 min{0}, max{0};
    Vec2 uvMin{0}, uvMax{0};
};

struct TextBox {
    Vec2 min{0}, max{0};
    TextHAlign h = TextHAlign::Left;
    TextVAlign v = TextVAlign::Top;
    bool wrap = true;
};

// Decodes the character at `at` and moves past it; a broken sequence gives U+FFFD.
char32_t nextCodepoint(std::string_view utf8, size_t& at);

class TextLayout {
public:
    struct Line {
        size_t begin = 0, end = 0;  // byte range in the text, without the break
        float width = 0;            // pixels
    };

    // Replaces the last layout; reuses its arrays, so a steady text allocates nothing.
    void layout(const FontAtlas& font, std::string_view utf8, float pixelSize, const TextBox& box);

    const std::vector<GlyphQuad>& quads() const { return glyphQuads; }
    const std::vector<Line>& lines() const { return lineList; }
    // The widest line and the height from the first line's ascent to the last one's descent.
    Vec2 size() const { return blockSize; }

    // The width of one line of text, breaks ignored.
    static float measure(const FontAtlas& font, std::string_view utf8, float pixelSize);

private:
    void breakLines(const FontAtlas& font, std::string_view utf8, float scale, float boxWidth,
                    bool wrap);
    void place(const FontAtlas& font, std::string_view utf8, float scale, const TextBox& box);

    std::vector<GlyphQuad> glyphQuads;
    std::vector<Line> lineList;
    Vec2 blockSize{0};
};

}  // namespace iw
