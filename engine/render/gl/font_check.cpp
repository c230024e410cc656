/*
 * Validates a font's tables in steps, each making the next one's reads fall inside the data: the
 * header, the table directory, the extent of each table, the least size of the needed ones, then
 * the counts and offsets held inside them. Reader does the big-endian reads without bounds tests,
 * so the order of the checks is what keeps them in range. The first problem found is returned as a
 * phrase.
 */
#include "engine/render/gl/font_check.h"

#include <optional>
#include <string_view>

namespace iw {

namespace {

struct Table {
    uint64_t offset = 0, length = 0;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> d) : data(d) {}
    // Written as a subtraction after the first test, so that a huge `at` or `bytes` cannot wrap
    // around: 20 bytes at 90 of 100 fail as 20 > 10.
    bool has(uint64_t at, uint64_t bytes) const { return at <= data.size() && bytes <= data.size() - at; }
    uint32_t u16(uint64_t at) const { return uint32_t(data[at]) << 8 | data[at + 1]; }
    uint32_t u32(uint64_t at) const { return u16(at) << 16 | u16(at + 2); }

    std::span<const uint8_t> data;
};

std::optional<Table> find(const Reader& r, uint32_t tables, std::string_view tag) {
    for (uint32_t i = 0; i < tables; ++i) {
        // Directory records follow the 12-byte header, 16 bytes each: the tag, a checksum, then
        // offset and length at 8 and 12.
        uint64_t at = 12 + 16 * uint64_t(i);
        if (std::string_view(reinterpret_cast<const char*>(&r.data[at]), 4) == tag)
            return Table{r.u32(at + 8), r.u32(at + 12)};
    }
    return std::nullopt;
}

std::string checkCmap(const Reader& r, Table cmap) {
    if (cmap.length < 4) return "its character map is cut short";
    uint32_t encodings = r.u16(cmap.offset + 2);
    // Four bytes of header and eight per encoding: 3 encodings need 28.
    if (4 + 8 * uint64_t(encodings) > cmap.length) return "its character map's encodings lie past the table";
    for (uint32_t i = 0; i < encodings; ++i) {
        uint64_t sub = r.u32(cmap.offset + 4 + 8 * uint64_t(i) + 4);
        // Every subtable format starts with its format and a length (16 or 32 bits).
        if (sub + 8 > cmap.length) return "a character map lies past its table";
        uint32_t format = r.u16(cmap.offset + sub);
        uint64_t length = format >= 8 ? r.u32(cmap.offset + sub + 4) : r.u16(cmap.offset + sub + 2);
        if (sub + length > cmap.length) return "a character map lies past its table";
    }
    return "";
}

// Each glyph's place in glyf, for as many glyphs as maxp counts, inside glyf.
std::string checkGlyphs(const Reader& r, Table head, Table maxp, Table loca, Table glyf) {
    bool longOffsets = r.u16(head.offset + 50) != 0;
    uint64_t glyphs = r.u16(maxp.offset + 4);
    uint64_t entry = longOffsets ? 4 : 2;
    // There is one entry more than glyphs, marking the end of the last: 3 glyphs with short
    // offsets need 4 * 2 = 8 bytes.
    if ((glyphs + 1) * entry > loca.length) return "its glyph locations are cut short";
    for (uint64_t g = 0; g <= glyphs; ++g) {
        uint64_t at = loca.offset + g * entry;
        // Short entries hold half the byte offset, so 100 stands for byte 200.
        uint64_t place = longOffsets ? r.u32(at) : uint64_t(r.u16(at)) * 2;
        if (place > glyf.length) return "a glyph lies past its table";
    }
    return "";
}

}  // namespace

std::string checkFontTables(std::span<const uint8_t> ttf) {
    Reader r(ttf);
    if (!r.has(0, 12)) return "not a TrueType font";
    uint32_t version = r.u32(0);
    if (version != 0x00010000u && version != 0x74727565u /* true */)
        return "not a TrueType font";
    uint32_t tables = r.u16(4);
    if (!r.has(12, 16 * uint64_t(tables))) return "its table directory lies past its end";
    for (uint32_t i = 0; i < tables; ++i) {
        uint64_t at = 12 + 16 * uint64_t(i);
        if (!r.has(r.u32(at + 8), r.u32(at + 12))) return "a table lies past its end";
    }
    // The smallest sizes that hold the fields the reader takes from each table.
    const std::pair<std::string_view, uint64_t> needed[] = {
        {"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"maxp", 6}, {"loca", 2}, {"glyf", 0}};
    // Same order as `needed`; the numbered uses below depend on it.
    Table found[std::size(needed)];
    for (size_t i = 0; i < std::size(needed); ++i) {
        auto t = find(r, tables, needed[i].first);
        if (!t) return "it has no " + std::string(needed[i].first) + " table";
        if (t->length < needed[i].second) return "its " + std::string(needed[i].first) + " table is cut short";
        found[i] = *t;
    }
    // hhea's count of horizontal metrics, four bytes each in hmtx: 200 of them need 800.
    uint64_t metrics = r.u16(found[2].offset + 34);
    if (metrics * 4 > found[3].length) return "its glyph metrics are cut short";
    if (std::string why = checkCmap(r, found[0]); !why.empty()) return why;
    return checkGlyphs(r, found[1], found[4], found[5], found[6]);
}

}  // namespace iw
