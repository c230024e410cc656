// Draws the UI over everything: every element of the UI system in its drawing order, images
// (plain, sliced, filled, kept to aspect) and texts, each tinted by its colour and faded by
// its canvas groups. All of a frame's UI goes into one stream, drawn in runs that share a
// texture.
#pragma once

#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/stream_buffer.h"
#include "engine/render/gl/text_layout.h"
#include "engine/ui/ui_system.h"

#include <string>
#include <vector>

namespace iw {

class FontCache;
class Image;
class Text;
class TextureCache;
class World;

class UiPass {
public:
    std::string start(GlDialect dialect);
    void release();
    void draw(World& world, Vec2 screen, TextureCache& textures, FontCache& fonts);
    // The draw calls of the last draw().
    int drawCalls() const { return int(runs.size()); }

private:
    struct Run {
        GLuint texture = 0;
        bool coverage = false;  // a font's coverage, not a picture
        GLint first = 0;
        GLsizei count = 0;
    };

    void addImage(const Image& image, const UIElement& e, Vec2 screen, TextureCache& textures);
    void addText(const Text& text, const UIElement& e, Vec2 screen, FontCache& fonts);
    void begin(GLuint texture, bool coverage);
    void vertex(Vec2 p, Vec2 uv, Color c);
    void rect(const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color c);

    ShaderProgram program;
    GLint screenAt = -1, textureAt = -1, coverageAt = -1;
    StreamBuffer stream;
    std::vector<Run> runs;
    std::vector<UIElement> elements;
    std::vector<Vec2> triangles;
    TextLayout layout;
};

}  // namespace iw
