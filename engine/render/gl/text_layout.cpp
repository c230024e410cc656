/*
 * Turns UTF-8 text into positioned glyph quads in two passes. breakLines() cuts the text into byte
 * ranges with their widths; place() then decodes each range again and sets its glyphs, since
 * alignment needs the widths and the line count first. Both passes add kerning and advance at the
 * same scale, so a change to one must be made in the other.
 */
#include "engine/render/gl/text_layout.h"

#include <algorithm>
#include <cmath>

namespace iw {

// Needs at < s.size(). It consumes at least one byte, so callers' loops end, and a broken sequence
// leaves `at` on the byte that did not fit, to be decoded next.
char32_t nextCodepoint(std::string_view s, size_t& at) {
    constexpr char32_t bad = 0xFFFD;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF8 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return bad;
    // Keeps the lead byte's payload bits. For E2 82 AC, `more` is 2 and the mask 0x0F, so c goes
    // 0x2, 0x82, 0x20AC.
    char32_t c = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if (at >= s.size() || (byte(at) & 0xC0) != 0x80) return bad;
        c = (c << 6) | (byte(at++) & 0x3F);
    }
    return c;
}

float TextLayout::measure(const FontAtlas& font, std::string_view utf8, float pixelSize) {
    float scale = pixelSize / font.size(), width = 0;
    char32_t prev = 0;
    for (size_t at = 0; at < utf8.size();) {
        char32_t c = nextCodepoint(utf8, at);
        if (c == U'\n') continue;
        width += (font.kerning(prev, c) + font.glyph(c).advance) * scale;
        prev = c;
    }
    return width;
}

void TextLayout::layout(const FontAtlas& font, std::string_view utf8, float pixelSize,
                        const TextBox& box) {
    glyphQuads.clear();
    lineList.clear();
    blockSize = Vec2(0);
    // Leaves an empty layout of size zero, and keeps the division below from meeting a zero font
    // size.
    if (font.size() <= 0 || pixelSize <= 0) return;
    float scale = pixelSize / font.size();
    breakLines(font, utf8, scale, box.max.x - box.min.x, box.wrap);
    place(font, utf8, scale, box);
}

// Tracks, for the line being filled, where its last blank was, with the widths before and
// after it, so that a line growing too wide is cut there.
void TextLayout::breakLines(const FontAtlas& font, std::string_view utf8, float scale,
                            float boxWidth, bool wrap) {
    constexpr size_t none = std::string_view::npos;
    Line line;
    size_t blankAt = none;
    float beforeBlank = 0, afterBlank = 0;
    char32_t prev = 0;
    for (size_t at = 0; at < utf8.size();) {
        size_t start = at;
        char32_t c = nextCodepoint(utf8, at);
        if (c == U'\n') {
            line.end = start;
            lineList.push_back(line);
            line = {at, at, 0};
            blankAt = none;
            prev = 0;
            continue;
        }
        float step = (font.kerning(prev, c) + font.glyph(c).advance) * scale;
        // Say letters are 10 wide, blanks 5 and the box 40. In "ab cd" the d would reach 45, so
        // the first line ends at the blank with width 20, and the next starts at c with 35 - 25 =
        // 10. A blank itself never causes a break.
        if (c != U' ' && wrap && blankAt != none && line.width + step > boxWidth) {
            // The word that began after the blank moves to a new line.
            float rest = line.width - afterBlank;
            line.end = blankAt;
            line.width = beforeBlank;
            lineList.push_back(line);
            line = {blankAt + 1, blankAt + 1, rest};
            blankAt = none;
        }
        if (c == U' ') {
            blankAt = start;
            beforeBlank = line.width;
            afterBlank = line.width + step;
        }
        line.width += step;
        prev = c;
    }
    // Runs for empty text too, so there is at least one line and place() can subtract 1 from the
    // count.
    line.end = utf8.size();
    lineList.push_back(line);
}

void TextLayout::place(const FontAtlas& font, std::string_view utf8, float scale,
                       const TextBox& box) {
    float lineStep = font.lineHeight() * scale;
    float height = (font.ascent() - font.descent()) * scale + lineStep * float(lineList.size() - 1);
    float top = box.max.y;
    if (box.v == TextVAlign::Middle) top = (box.min.y + box.max.y + height) * 0.5f;
    if (box.v == TextVAlign::Bottom) top = box.min.y + height;
    float baseline = std::round(top - font.ascent() * scale);
    for (const Line& line : lineList) {
        float x = box.min.x;
        if (box.h == TextHAlign::Center) x = (box.min.x + box.max.x - line.width) * 0.5f;
        if (box.h == TextHAlign::Right) x = box.max.x - line.width;
        x = std::round(x);
        char32_t prev = 0;
        for (size_t at = line.begin; at < line.end;) {
            char32_t c = nextCodepoint(utf8, at);
            const FontAtlas::Glyph& g = font.glyph(c);
            x += font.kerning(prev, c) * scale;
            // Glyphs without area, such as blanks, give no quad but still move the pen.
            if (g.max.x > g.min.x && g.max.y > g.min.y)
                glyphQuads.push_back({{x + g.min.x * scale, baseline + g.min.y * scale},
                                      {x + g.max.x * scale, baseline + g.max.y * scale},
                                      g.uvMin, g.uvMax});
            x += g.advance * scale;
            prev = c;
        }
        blockSize.x = std::max(blockSize.x, line.width);
        // The step is rounded so that each baseline stays on a whole pixel.
        baseline -= std::round(lineStep);
    }
    blockSize.y = height;
}

}  // namespace iw
