// Draws the UI over everything: every element of the UI system in its drawing order, images
// (plain, sliced, filled, kept to aspect) and texts, each tinted by its colour and faded by
// its canvas groups. All of a frame's UI goes into one stream, drawn in runs that bind several
// textures at once (UiRuns), so pictures and fonts that alternate still share a draw call.
#pragma once

#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/stream_buffer.h"
#include "engine/render/gl/text_layout.h"
#include "engine/render/gl/ui_runs.h"
#include "engine/ui/ui_system.h"

#include <array>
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
    int drawCalls() const { return calls; }

private:
    void addImage(const Image& image, const UIElement& e, Vec2 screen, TextureCache& textures);
    void addText(const Text& text, const UIElement& e, Vec2 screen, FontCache& fonts);
    void begin(GLuint texture, bool isCoverage);
    void vertex(Vec2 p, Vec2 uv, Color c);
    void rect(const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color c);

    // One program per count of units sampled, as a run with fewer textures samples less; only
    // those up to the unit limit are built (one on a software renderer).
    struct Program {
        ShaderProgram program;
        int units = 1;
        GLint screenAt = -1, texturesAt = -1;
    };
    static constexpr int programCount = 4;  // 1, 2, 4 and 8 units

    const Program& programFor(int textures) const;

    std::array<Program, programCount> programs;
    int built = 0;  // programs[0, built) are compiled
    StreamBuffer stream;
    UiRuns runs;
    float unit = 0, coverage = 0;  // of the vertices being written
    int calls = 0;
    std::vector<UIElement> elements;
    std::vector<Vec2> triangles;
    TextLayout layout;
};

}  // namespace iw
