/*
 * Turns a TrueType font's bytes into one coverage bitmap and tables of glyph boxes, advances and
 * kerning. bake checks the data, takes the line metrics, grows the bitmap until pack succeeds, and
 * then converts the packed boxes. The lookups only read those finished tables, so the font's bytes
 * are needed during baking alone.
 */
#include "engine/render/gl/font_atlas.h"

#include "engine/render/gl/font_check.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace iw {

namespace {

constexpr int kFirst = int(FontAtlas::firstChar);
// Codes 32 to 255 make 224 glyphs, the control codes 127 to 159 among them, so an index is simply
// the code less 32.
constexpr int kCount = int(FontAtlas::lastChar - FontAtlas::firstChar + 1);

// Packs the Latin-1 glyphs into a bitmap of the given size; false when they do not fit.
bool pack(const std::vector<uint8_t>& ttf, float pixelsPerEm, int w, int h,
          std::vector<uint8_t>& bitmap, stbtt_packedchar* chars) {
    bitmap.assign(size_t(w) * size_t(h), 0);
    stbtt_pack_context pc;
    // The padding of one pixel keeps linear filtering from picking up a neighbouring glyph; a
    // stride of 0 means rows without gaps.
    if (!stbtt_PackBegin(&pc, bitmap.data(), w, h, 0, 1, nullptr)) return false;
    // Small sizes get horizontal oversampling so that glyphs placed between pixels stay sharp.
    stbtt_PackSetOversampling(&pc, pixelsPerEm < 40 ? 2 : 1, 1);
    // STBTT_POINT_SIZE makes the size count per em, as bake's own scale does. A plain number would
    // be measured from ascent to descent, and the glyphs would not match the metrics.
    int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, STBTT_POINT_SIZE(pixelsPerEm), kFirst, kCount,
                                 chars);
    stbtt_PackEnd(&pc);
    return ok != 0;
}

}  // namespace

bool FontAtlas::readFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

std::unique_ptr<FontAtlas> FontAtlas::bake(const std::vector<uint8_t>& ttf, float pixelsPerEm,
                                           std::string& why) {
    stbtt_fontinfo info;
    if (std::string damage = checkFontTables(ttf); !damage.empty()) {
        why = damage;
        return nullptr;
    }
    if (stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 || !stbtt_InitFont(&info, ttf.data(), 0)) {
        why = "not a TrueType font";
        return nullptr;
    }
    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixelsPerEm = pixelsPerEm;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, pixelsPerEm);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas->ascentPx = ascent * scale;
    atlas->descentPx = descent * scale;
    atlas->lineGapPx = gap * scale;

    stbtt_packedchar chars[kCount];
    int w = 128, h = 128;
    // The width doubles first, then the height: 128x128, 256x128, 256x256 and so on; pack clears
    // the bitmap on each try.
    while (!pack(ttf, pixelsPerEm, w, h, atlas->bitmap, chars)) {
        if (w > 4096) {
            why = "glyphs do not fit a 4096-pixel bitmap";
            return nullptr;
        }
        (w == h ? w : h) *= 2;
    }
    atlas->bitmapWidth = w;
    atlas->bitmapHeight = h;
    for (int i = 0; i < kCount; ++i) {
        stbtt_aligned_quad q;
        float x = 0, y = 0;
        stbtt_GetPackedQuad(chars, w, h, i, &x, &y, &q, 0);
        Glyph& g = atlas->glyphs[size_t(i)];
        // stb's quads have y down from the baseline; ours go up.
        g.min = {q.x0, -q.y1};
        g.max = {q.x1, -q.y0};
        g.uvMin = {q.s0, q.t1};
        g.uvMax = {q.s1, q.t0};
        g.advance = chars[i].xadvance;
    }
    atlas->kerns.assign(size_t(kernSpan) * kernSpan, 0);
    for (int a = kernFirst; a <= kernLast; ++a)
        for (int b = kernFirst; b <= kernLast; ++b)
            atlas->kerns[size_t(a - kernFirst) * kernSpan + size_t(b - kernFirst)] =
                stbtt_GetCodepointKernAdvance(&info, a, b) * scale;
    return atlas;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const {
    // After this the code lies in the table, so the index below is in range; 0x80 and U+20AC both
    // become '?'.
    if (c < firstChar || c > lastChar || (c >= 127 && c < 160)) c = U'?';
    return glyphs[c - firstChar];
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    auto in = [](char32_t c) { return c >= char32_t(kernFirst) && c <= char32_t(kernLast); };
    if (!in(left) || !in(right)) return 0;
    // One row per left character: for 'A' and 'V' the index is 33 * 95 + 54 = 3189.
    return kerns[size_t(left - kernFirst) * kernSpan + size_t(right - kernFirst)];
}

}  // namespace iw
