/*
 * Creates GL textures on first request and hands the same names out again until release. A lookup
 * goes through get(), which asks load() only for a path not yet in the map; load() resolves the
 * path against the root, decodes it to RGBA, turns the rows and passes them to makeTexture().
 * Failures end in the shared white texture, and that result is stored like any other.
 */
#include "engine/render/gl/texture_cache.h"

#include "engine/core/log.h"
#include "engine/scene/asset_path.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace iw {

GLuint makeTexture(int width, int height, const unsigned char* rgba, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Unpack alignment is context state, so it is set here rather than relying on what an earlier
    // upload left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The mipmaps are computed from level 0, so this has to follow the upload; the minifying
    // filter below needs them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GLuint TextureCache::white() {
    if (!whiteTexture) {
        const unsigned char px[4] = {255, 255, 255, 255};
        whiteTexture = makeTexture(1, 1, px);
    }
    return whiteTexture;
}

GLuint TextureCache::softDot() {
    if (!dotTexture) {
        constexpr int n = 64;
        std::vector<unsigned char> px(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // Only alpha varies, and squaring it softens the rim: the pixel at (32, 32) has r
                // of about 0.022 and gets alpha 243, while the corners have r above 1 and get 0.
                float a = std::max(0.0f, 1 - r);
                px[size_t(y * n + x) * 4 + 3] = static_cast<unsigned char>(a * a * 255);
            }
        dotTexture = makeTexture(n, n, px.data(), false);
    }
    return dotTexture;
}

GLuint TextureCache::get(std::string_view path) {
    if (path.empty()) return white();
    auto it = byPath.find(path);
    if (it != byPath.end()) return it->second;
    std::string key(path);
    GLuint t = load(key);
    // A failed load is stored too, as white, so its error is not logged again until release()
    // empties the map.
    byPath.emplace(std::move(key), t);
    return t;
}

GLuint TextureCache::load(const std::string& path) {
    // Texture names come from scene data: one that leaves the assets folder is not read.
    AssetPath where = resolveAssetPath(root, path);
    if (!where.error.empty()) {
        if (logger) logger->error("Texture " + path + " is refused: " + where.error);
        return white();
    }
    std::string file = where.file.string();
    int w = 0, h = 0, channels = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!px) {
        if (logger) logger->error("Texture " + path + " does not load: " + stbi_failure_reason());
        return white();
    }
    // Turn the rows so that the picture's bottom row comes first.
    std::vector<unsigned char> rows(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(px + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4,
                    rows.data() + size_t(y) * size_t(w) * 4);
    stbi_image_free(px);
    return makeTexture(w, h, rows.data());
}

void TextureCache::release() {
    // Several failed paths may hold the white name, so it is skipped here and deleted once below.
    for (auto& [path, t] : byPath)
        if (t != whiteTexture) glDeleteTextures(1, &t);
    byPath.clear();
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    if (dotTexture) glDeleteTextures(1, &dotTexture);
    whiteTexture = dotTexture = 0;
}

}  // namespace iw
