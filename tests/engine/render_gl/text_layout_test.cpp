/*
 * Checks the way from font bytes to placed characters: baking an atlas, decoding UTF-8, measuring,
 * wrapping and aligning text, and choosing a bake size. The layout tests share one atlas baked at
 * 32, so text laid out at size s uses the atlas numbers times s / 32. Heights grow upwards, and
 * the descent is negative. A layout gives quads for the characters that draw something, and lines
 * as byte ranges of the text with their widths.
 */
#include "engine/render/gl/font_cache.h"
#include "engine/render/gl/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace iw {
namespace {

// The atlas is baked on the first call and shared by the later ones, so tests must treat it as
// read-only.
const FontAtlas& dejaVu() {
    static std::unique_ptr<FontAtlas> atlas = [] {
        std::vector<uint8_t> ttf;
        EXPECT_TRUE(FontAtlas::readFile(std::string(FontCache::kSystemFonts) + "/DejaVuSans.ttf", ttf))
            << "fonts-dejavu-core is not installed";
        std::string why;
        auto a = FontAtlas::bake(ttf, 32, why);
        EXPECT_TRUE(a) << why;
        return a;
    }();
    return *atlas;
}

// A second reckoning of the width to hold against TextLayout::measure: each character adds its
// advance and its kerning with the one before, scaled from the baked size, so at size 16 each
// number is halved.
float advances(const FontAtlas& f, std::u32string_view s, float size) {
    float w = 0;
    char32_t prev = 0;
    for (char32_t c : s) {
        w += (f.kerning(prev, c) + f.glyph(c).advance) * size / f.size();
        prev = c;
    }
    return w;
}

TEST(FontAtlas, BakesLatinOneWithSaneMetrics) {
    const FontAtlas& f = dejaVu();
    EXPECT_EQ(f.size(), 32);
    EXPECT_GT(f.ascent(), 20);
    EXPECT_LT(f.descent(), -4);
    EXPECT_GT(f.lineHeight(), 32);
    EXPECT_GT(f.glyph(U'M').advance, f.glyph(U'i').advance);
    EXPECT_GT(f.glyph(U'é').max.y, f.glyph(U'e').max.y);  // the accent stands higher
    EXPECT_EQ(f.glyph(U' ').max.y, f.glyph(U' ').min.y);  // a blank draws nothing
    // The pixels hold one entry for each place in the atlas.
    EXPECT_EQ(size_t(f.width()) * size_t(f.height()), f.pixels().size());
}

TEST(FontAtlas, CharactersOutsideLatinOneDrawAsQuestionMarks) {
    const FontAtlas& f = dejaVu();
    EXPECT_EQ(f.glyph(U'€').advance, f.glyph(U'?').advance);
    // Equal uvMin means the very same picture in the atlas, not merely one of equal width.
    EXPECT_EQ(f.glyph(0x3042).uvMin, f.glyph(U'?').uvMin);
}

TEST(FontAtlas, KernsPairsLikeAV) {
    EXPECT_LT(dejaVu().kerning(U'A', U'V'), 0);
    // A character outside the atlas draws as a question mark but does not take part in kerning.
    EXPECT_EQ(dejaVu().kerning(U'A', 0x3042), 0);
}

TEST(FontAtlas, RefusesDataThatIsNoFont) {
    std::string why;
    EXPECT_EQ(FontAtlas::bake({1, 2, 3, 4, 5, 6, 7, 8}, 16, why), nullptr);
    EXPECT_EQ(why, "not a TrueType font");
    EXPECT_EQ(FontAtlas::bake({}, 16, why), nullptr);
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    // The characters take 1, 2, 3 and 4 bytes. The last byte promises a second one that is not
    // there; it must give one U+FFFD and still move the position on, or the loop would not end.
    std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xA2\xC3";  // a é € 🚢 and a cut-off byte
    size_t at = 0;
    std::u32string out;
    while (at < s.size()) out.push_back(nextCodepoint(s, at));
    EXPECT_EQ(out, (std::u32string{U'a', U'é', U'€', 0x1F6A2, 0xFFFD}));
}

TEST(Utf8, BytesThatLeadNoSequenceAreReplacedOneByOne) {
    // 0xF8 to 0xFF lead nothing in UTF-8, and a lone continuation byte leads nothing either.
    std::string s = "\xF8\x80\x80\x80\xFFz\x80";
    size_t at = 0;
    std::u32string out;
    while (at < s.size()) out.push_back(nextCodepoint(s, at));
    // The first five bytes give one replacement each. The z comes through whole, so a broken byte
    // swallows nothing that follows it.
    EXPECT_EQ(out, (std::u32string{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, U'z', 0xFFFD}));
}

TEST(TextLayout, MeasuresAdvancesAndKerning) {
    EXPECT_NEAR(TextLayout::measure(dejaVu(), "AVATAR", 16), advances(dejaVu(), U"AVATAR", 16), 1e-4f);
    EXPECT_NEAR(TextLayout::measure(dejaVu(), "Hello", 64), 2 * TextLayout::measure(dejaVu(), "Hello", 32), 1e-3f);
}

TEST(TextLayout, OneQuadPerVisibleCharacter) {
    TextLayout t;
    t.layout(dejaVu(), "OK  go!", 20, {{0, 0}, {500, 100}});
    // Seven characters less two spaces leave five quads.
    EXPECT_EQ(t.quads().size(), 5u);
    ASSERT_EQ(t.lines().size(), 1u);
}

TEST(TextLayout, WrapsBeforeTheWordThatWouldCrossTheEdge) {
    TextLayout t;
    std::string text = "Destroy the three enemy ships before the time runs out";
    // The spare 2 keeps rounding from pushing "enemy" to the next line, and is too little to let "
    // ships" in.
    float width = TextLayout::measure(dejaVu(), "Destroy the three enemy", 20) + 2;
    t.layout(dejaVu(), text, 20, {{0, 0}, {width, 300}});
    ASSERT_GE(t.lines().size(), 2u);
    for (const auto& line : t.lines()) {
        EXPECT_LE(line.width, width + 1e-3f);
        // begin and end are byte offsets into the text, end being one past the last. The space at
        // a break belongs to neither line, so the slice measures exactly the line's width, and
        // joining the lines with single spaces further down restores the text.
        std::string_view s(text.data() + line.begin, line.end - line.begin);
        EXPECT_NE(s.front(), ' ');
        EXPECT_NEAR(line.width, TextLayout::measure(dejaVu(), s, 20), 1e-3f) << s;
    }
    EXPECT_EQ(std::string_view(text.data() + t.lines()[0].begin, t.lines()[0].end), "Destroy the three enemy");
    // Every word is still there, in order.
    std::string joined;
    for (const auto& line : t.lines()) {
        if (!joined.empty()) joined += ' ';
        joined += text.substr(line.begin, line.end - line.begin);
    }
    EXPECT_EQ(joined, text);
}

TEST(TextLayout, AWordWiderThanTheBoxKeepsItsLine) {
    TextLayout t;
    t.layout(dejaVu(), "Supercalifragilistic go", 20, {{0, 0}, {40, 300}});
    ASSERT_EQ(t.lines().size(), 2u);
    // The long word is neither split nor dropped: it sticks out past the 40 of the box, and "go"
    // starts the second line.
    EXPECT_GT(t.lines()[0].width, 40);
}

TEST(TextLayout, BreaksAtNewlinesAndStacksLinesDown) {
    TextLayout t;
    t.layout(dejaVu(), "One\nTwo\n\nFour", 20, {{0, 0}, {400, 400}, TextHAlign::Left, TextVAlign::Top, false});
    ASSERT_EQ(t.lines().size(), 4u);
    // The two newlines in a row make an empty line, which has no width but still takes its full
    // step down.
    EXPECT_EQ(t.lines()[2].width, 0);
    float step = dejaVu().lineHeight() * 20 / 32;
    // One line is as high as ascent less descent, and each of the other three adds a line step.
    EXPECT_NEAR(t.size().y, (dejaVu().ascent() - dejaVu().descent()) * 20 / 32 + 3 * step, 1e-3f);
    // The first line's glyphs lie above the last line's.
    EXPECT_GT(t.quads().front().min.y, t.quads().back().max.y);
}

struct AlignCase {
    TextHAlign h;
    TextVAlign v;
    float expectLeft;    // share of the free width left of the line
    float expectBelow;   // share of the free height below the block
};

class TextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheBlockInTheBox) {
    TextLayout t;
    // The box is 400 by 200 and starts away from the origin, so a layout that ignored its corner
    // would show.
    TextBox box{{100, 50}, {500, 250}, GetParam().h, GetParam().v, true};
    t.layout(dejaVu(), "Ready", 24, box);
    float width = t.lines()[0].width;
    // A quad starts at the pen plus the glyph's own offset. Taking that offset away gives back the
    // pen, where the line starts; for the height it gives the baseline, and adding the ascent
    // gives the top of the block. The tolerance of 1 leaves room for pens rounded to whole pixels.
    float left = t.quads().front().min.x - dejaVu().glyph(U'R').min.x * 24 / 32;
    EXPECT_NEAR(left - box.min.x, (box.max.x - box.min.x - width) * GetParam().expectLeft, 1.0f);
    float top = t.quads().front().min.y - dejaVu().glyph(U'R').min.y * 24 / 32 + dejaVu().ascent() * 24 / 32;
    float below = top - t.size().y - box.min.y;
    EXPECT_NEAR(below, (box.max.y - box.min.y - t.size().y) * GetParam().expectBelow, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAlign,
                         ::testing::Values(AlignCase{TextHAlign::Left, TextVAlign::Top, 0, 1},
                                           AlignCase{TextHAlign::Center, TextVAlign::Middle, 0.5f, 0.5f},
                                           AlignCase{TextHAlign::Right, TextVAlign::Bottom, 1, 0},
                                           AlignCase{TextHAlign::Center, TextVAlign::Top, 0.5f, 1}));

TEST(TextLayout, PensStartOnWholePixels) {
    TextLayout t;
    // The box edges and the odd size are chosen so that centring is unlikely to hit whole pixels
    // by itself.
    t.layout(dejaVu(), "Crisp", 17, {{0.3f, 0.2f}, {333.7f, 91.9f}, TextHAlign::Center, TextVAlign::Middle, true});
    float penX = t.quads().front().min.x - dejaVu().glyph(U'C').min.x * 17 / 32;
    float baseline = t.quads().front().min.y - dejaVu().glyph(U'C').min.y * 17 / 32;
    EXPECT_NEAR(penX, std::round(penX), 1e-3f);
    EXPECT_NEAR(baseline, std::round(baseline), 1e-3f);
}

TEST(TextLayout, EmptyTextGivesOneEmptyLine) {
    TextLayout t;
    t.layout(dejaVu(), "", 20, {{0, 0}, {100, 100}});
    EXPECT_TRUE(t.quads().empty());
    // Even empty text has a first line, so lines()[0] can be read without a check.
    EXPECT_EQ(t.lines().size(), 1u);
}

TEST(FontCache, BakesTheSmallestSizeThatIsLargeEnough) {
    // A size that is baked is used as it is (12), and one in between goes up to the next (12.5 to
    // 16, 33 to 40). 500 gets 128, less than it asks for, so there the rule gives way to an upper
    // limit.
    EXPECT_EQ(FontCache::bakeSizeFor(10), 12);
    EXPECT_EQ(FontCache::bakeSizeFor(12), 12);
    EXPECT_EQ(FontCache::bakeSizeFor(12.5f), 16);
    EXPECT_EQ(FontCache::bakeSizeFor(33), 40);
    EXPECT_EQ(FontCache::bakeSizeFor(500), 128);
}

}  // namespace
}  // namespace iw
