/*
 * Resolves a font name and a pixel size to a baked atlas with its GL texture, doing each costly
 * step once. get asks face for the file's data, which loads it or falls back to the default font,
 * then bakes the chosen size and uploads it. Failures are kept in the maps as well as successes,
 * so a bad font is neither read nor logged again in later frames. get and release need the GL
 * context current.
 */
#include "engine/render/gl/font_cache.h"

#include "engine/core/log.h"
#include "engine/render/gl/font_check.h"
#include "engine/scene/asset_path.h"

#include <iterator>

namespace iw {

namespace {
constexpr int kBakeSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};
}  // namespace

int FontCache::bakeSizeFor(float pixelSize) {
    // 13 gives 16; anything above 128, such as 200, gets 128.
    for (int s : kBakeSizes)
        if (float(s) >= pixelSize) return s;
    return kBakeSizes[std::size(kBakeSizes) - 1];
}

FontCache::Face* FontCache::face(std::string_view name) {
    auto it = faces.find(name);
    if (it != faces.end()) {
        // A null entry is a font that failed before. The default font returns its own null, which
        // ends the recursion.
        if (it->second || name == kDefaultFont) return it->second.get();
        return face(kDefaultFont);
    }
    std::string key(name), why;
    auto& slot = faces[key];
    slot.reset(loadFace(key, why));
    if (!slot && name != kDefaultFont) {
        if (logger) logger->error("Font " + key + " " + why + "; texts use " + kDefaultFont);
        return face(kDefaultFont);
    }
    if (!slot && logger) logger->error(std::string("Font ") + kDefaultFont + " " + why + "; texts are not drawn");
    return slot.get();
}

// A font of the assets follows the rules of every asset (inside the folder, a regular file);
// one of the system is a regular file too. Either must pass checkFontTables.
bool FontCache::readFont(const std::filesystem::path& root, const std::string& name,
                         std::vector<uint8_t>& data, std::string& why) {
    why = "not found";
    // Font names come from scene data: a name is a file name, never a way out of its folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return false;
    std::string bytes, error;
    AssetPath asset = resolveAssetPath(root, "fonts/" + name + ".ttf");
    std::error_code ec;
    if (!asset.error.empty()) {
        why = "is refused: " + asset.error;
        return false;
    }
    // The link itself is looked at, not its target, so a dangling link among the assets counts as
    // present and is not replaced by a system font.
    bool inAssets = std::filesystem::exists(std::filesystem::symlink_status(asset.file, ec));
    std::filesystem::path file = inAssets ? asset.file : std::filesystem::path(kSystemFonts) / (name + ".ttf");
    if (!inAssets && !std::filesystem::exists(file, ec)) return false;
    if (!readTextFile(file, bytes, error)) {
        why = "cannot be read (" + file.string() + ": " + error + ")";
        return false;
    }
    data.assign(bytes.begin(), bytes.end());
    if (std::string damage = checkFontTables(data); !damage.empty()) {
        why = "is damaged (" + file.string() + ": " + damage + ")";
        data.clear();
        return false;
    }
    return true;
}

FontCache::Face* FontCache::loadFace(const std::string& name, std::string& why) {
    auto f = std::make_unique<Face>();
    // On success the caller owns the raw pointer; face puts it in its slot at once.
    return readFont(root, name, f->data, why) ? f.release() : nullptr;
}

const FontCache::Baked* FontCache::get(std::string_view name, float pixelSize) {
    Face* f = face(name);
    if (!f) return nullptr;
    int size = bakeSizeFor(pixelSize);
    auto it = f->sizes.find(size);
    // A size that failed to bake stays in the map without an atlas, and answers null here without
    // another try.
    if (it != f->sizes.end()) return it->second.atlas ? &it->second : nullptr;
    // std::map keeps its nodes in place, so the pointer returned stays valid while other sizes are
    // added, until release.
    Baked& b = f->sizes[size];
    std::string why;
    b.atlas = FontAtlas::bake(f->data, float(size), why);
    if (!b.atlas) {
        if (logger) logger->error(std::string("Font ") + std::string(name) + " does not bake: " + why);
        return nullptr;
    }
    glGenTextures(1, &b.texture);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, b.atlas->width(), b.atlas->height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, b.atlas->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &b;
}

// Clearing the map makes a second call harmless, such as the destructor's after an explicit one;
// pointers from get are dead afterwards.
void FontCache::release() {
    for (auto& [name, f] : faces)
        if (f)
            for (auto& [size, b] : f->sizes)
                if (b.texture) glDeleteTextures(1, &b.texture);
    faces.clear();
}

}  // namespace iw
