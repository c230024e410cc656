// Textures by path inside the assets folder, loaded once with stb_image (rows turned so that
// v = 0 is the picture's bottom, as texture coordinates count), plus a plain white one and a
// soft round dot for particles without a texture. A missing or broken file, or a path that
// leaves the assets folder, is reported once and draws white.
#pragma once

#include "engine/render/gl/gl_api.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace iw {

class Log;

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache() { release(); }

    void setRoot(std::filesystem::path assets) { root = std::move(assets); }
    void setLog(Log* log) { logger = log; }

    GLuint white();
    GLuint softDot();
    // The texture of that file; white for "" or a file that does not load.
    GLuint get(std::string_view path);
    void release();

private:
    GLuint load(const std::string& path);

    std::filesystem::path root;
    Log* logger = nullptr;
    GLuint whiteTexture = 0, dotTexture = 0;
    std::map<std::string, GLuint, std::less<>> byPath;
};

// Makes a texture from RGBA rows, the bottom row first, with mipmaps; repeats at the edges.
GLuint makeTexture(int width, int height, const unsigned char* rgba, bool repeat = true);

}  // namespace iw
