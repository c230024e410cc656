// The fonts UI texts name, baked on first use at a few fixed sizes and kept as textures.
// A name is looked for as assets/fonts/<name>.ttf, then among the DejaVu fonts of the system;
// an unknown name, one with a slash in it, a file that is not a regular file inside the
// assets (or the system's fonts) and a damaged font fall back to DejaVuSans, reported once.
#pragma once

#include "engine/render/gl/font_atlas.h"
#include "engine/render/gl/gl_api.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class Log;

class FontCache {
public:
    static constexpr const char* kDefaultFont = "DejaVuSans";
    static constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu";

    struct Baked {
        std::unique_ptr<FontAtlas> atlas;
        GLuint texture = 0;  // the atlas's coverage in the red channel
    };

    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache() { release(); }

    void setRoot(std::filesystem::path assets) { root = std::move(assets); }
    void setLog(Log* log) { logger = log; }

    // The baked size that draws text of `pixelSize` best: the smallest at least as large.
    static int bakeSizeFor(float pixelSize);
    // The data of the font of that name under the assets folder `root`, or of the system;
    // false with the reason in `why` ("not found", "is refused: ...", "is damaged (...)").
    static bool readFont(const std::filesystem::path& root, const std::string& name,
                         std::vector<uint8_t>& data, std::string& why);
    // The font of that name at the size for `pixelSize`; null when no font loads at all.
    const Baked* get(std::string_view name, float pixelSize);
    void release();

private:
    struct Face {
        std::vector<uint8_t> data;
        std::map<int, Baked> sizes;
    };
    Face* face(std::string_view name);
    Face* loadFace(const std::string& name, std::string& why);

    std::filesystem::path root;
    Log* logger = nullptr;
    std::map<std::string, std::unique_ptr<Face>, std::less<>> faces;  // null: does not load
};

}  // namespace iw
