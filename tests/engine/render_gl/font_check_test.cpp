/*
 * Checks that damaged font data is refused with a stated reason and that fonts are looked up by
 * name under fixed rules. One system font is read and kept, and copies of it are damaged at places
 * found through its table directory. Each copy goes to checkFontTables and to FontAtlas::bake,
 * which must agree on the reason. The fixture then fills a folder with good, damaged, linked and
 * piped fonts for FontCache::readFont.
 */
#include "engine/render/gl/font_check.h"

#include "engine/render/gl/font_atlas.h"
#include "engine/render/gl/font_cache.h"
#include "tests/support/game_world.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace iw {
namespace {

namespace fs = std::filesystem;

// The file is read on the first call and kept for the rest of the run. If it cannot be read the
// data stays empty, which is why the tests assert on that first.
const std::vector<uint8_t>& dejaVuData() {
    static std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d;
        FontAtlas::readFile(std::string(FontCache::kSystemFonts) + "/DejaVuSans.ttf", d);
        return d;
    }();
    return data;
}

// TrueType numbers are big-endian: the bytes 00 01 00 00 read as 65536. The caller must keep at +
// 3 inside the data.
uint32_t u32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}
void put16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    d[at] = uint8_t(v >> 8);
    d[at + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    put16(d, at, v >> 16);
    put16(d, at + 2, v & 0xffff);
}
// Where the directory entry of a table lies.
size_t entryOf(const std::vector<uint8_t>& d, const char* tag) {
    // The table count is the 16-bit number at byte 4, and the directory starts at byte 12 with 16
    // bytes for each table, so the third entry lies at 44. Within an entry the tag comes first,
    // the table's offset is at + 8 and its length at + 12.
    size_t tables = size_t(d[4]) << 8 | d[5];
    for (size_t i = 0; i < tables; ++i)
        if (std::equal(tag, tag + 4, d.begin() + std::ptrdiff_t(12 + 16 * i))) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 12;
}

TEST(FontCheck, AWholeFontPasses) {
    ASSERT_FALSE(dejaVuData().empty()) << "fonts-dejavu-core is not installed";
    EXPECT_EQ(checkFontTables(dejaVuData()), "");
}

// Each damage would send the TrueType reader outside the data; each is refused before it.
TEST(FontCheck, DamageIsFoundBeforeTheReaderSeesIt) {
    ASSERT_FALSE(dejaVuData().empty());
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* reason;
    } damages[] = {
        {"a table offset past the end", [](auto& d) { put32(d, entryOf(d, "glyf") + 8, uint32_t(d.size())); },
         "a table lies past its end"},
        {"a table longer than the file", [](auto& d) { put32(d, entryOf(d, "cmap") + 12, 0x7fffffffu); },
         "a table lies past its end"},
        {"a huge table count", [](auto& d) { put16(d, 4, 0xffff); }, "its table directory lies past its end"},
        {"cut in half", [](auto& d) { d.resize(d.size() / 2); }, "a table lies past its end"},
        {"no character map", [](auto& d) { d[entryOf(d, "cmap")] = 'x'; }, "it has no cmap table"},
        {"a character map past its table", [](auto& d) {
             // The first character map record follows the table's 4-byte header, and its offset
             // field lies 4 bytes into the record, hence cmap + 8.
             size_t cmap = u32(d, entryOf(d, "cmap") + 8);
             put32(d, cmap + 8, 0x00ffffffu);
         }, "a character map lies past its table"},
        {"a glyph past its table", [](auto& d) {
             size_t loca = u32(d, entryOf(d, "loca") + 8);
             put16(d, loca + 2, 0xffff);  // short offsets count words
             put32(d, loca + 2, 0x7fffffffu);
         }, "a glyph lies past its table"},
        {"a short head", [](auto& d) { put32(d, entryOf(d, "head") + 12, 20); }, "its head table is cut short"},
    };
    for (const Damage& damage : damages) {
        // Every case starts from a whole font, so the damages do not add up.
        std::vector<uint8_t> d = dejaVuData();
        damage.apply(d);
        EXPECT_EQ(checkFontTables(d), damage.reason) << damage.what;
        std::string why;
        EXPECT_EQ(FontAtlas::bake(d, 16, why), nullptr) << damage.what;
        EXPECT_EQ(why, damage.reason) << damage.what;
    }
}

// Good and Broken differ only in the offset of one table. Outside.ttf is a link that leads out of
// the folder. Pipe.ttf is a FIFO with no writer: a plain blocking open for reading would wait on
// it forever and hang the test.
class FontFiles : public ::testing::Test {
protected:
    FontFiles() : root(test::freshFolder()) {
        fs::create_directories(root / "fonts");
        write("Good", dejaVuData());
        std::vector<uint8_t> broken = dejaVuData();
        put32(broken, entryOf(broken, "glyf") + 8, uint32_t(broken.size()));
        write("Broken", broken);
        fs::create_symlink(std::string(FontCache::kSystemFonts) + "/DejaVuSans.ttf", root / "fonts" / "Outside.ttf");
        ::mkfifo((root / "fonts" / "Pipe.ttf").c_str(), 0600);
    }
    ~FontFiles() override {
        std::error_code ec;
        // The error code overload does not throw, as a destructor must not, and removing the link
        // leaves the system font it points to in place.
        fs::remove_all(root, ec);
    }
    void write(const std::string& name, const std::vector<uint8_t>& d) {
        std::ofstream(root / "fonts" / (name + ".ttf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    }
    fs::path root;
};

TEST_F(FontFiles, FontsFollowTheRulesOfEveryAsset) {
    ASSERT_FALSE(dejaVuData().empty());
    struct Case {
        const char* name;
        bool reads;
        const char* reasonStart;
    } cases[] = {{"Good", true, ""},
                 {"DejaVuSans", true, ""},  // the system's
                 {"Broken", false, "is damaged"},
                 {"Outside", false, "is refused"},
                 {"Pipe", false, "cannot be read"},
                 {"Missing", false, "not found"},
                 {"../fonts/Good", false, "not found"}};
    // DejaVuSans is not in the folder's own fonts, so it must come from the system's.
    // "../fonts/Good" would reach an existing file if the name were simply joined to the path;
    // "not found" shows that it is not.
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        std::string why;
        EXPECT_EQ(FontCache::readFont(root, c.name, data, why), c.reads) << c.name;
        if (c.reads) EXPECT_EQ(data, dejaVuData()) << c.name;
        else EXPECT_TRUE(why.starts_with(c.reasonStart)) << c.name << ": " << why;
    }
}

}  // namespace
}  // namespace iw
