// Lines, particles and sprites of a camera's view, written as world-space triangles into one
// stream per camera (position, colour, texture coordinates), then drawn item by item in the
// transparent order. Lines are ribbons turned toward the camera; particles are billboards,
// or stretched along their velocity; sprites are quads in their object's xy plane.
#pragma once

#include "engine/render/gl/draw_list.h"
#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/stream_buffer.h"
#include "engine/render/material.h"

#include <limits>
#include <span>
#include <string>
#include <vector>

namespace iw {

class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
class TextureCache;

class EffectsPass {
public:
    std::string start(GlDialect dialect);
    void release();

    // Writes the triangles of every line, particle and sprite item; mesh items get none.
    // Particles cover at most the fill share of the viewport's pixels (see particle_fill.h).
    void build(std::span<const DrawItem> items, const FrameView& v, TextureCache& textures, Vec2 viewport);
    // The share of the viewport's pixels particles may cover; infinity for no limit.
    void setParticleFill(float share) { fillShare = share; }
    // Binds the stream for the items' draws.
    void bind(const FrameView& v, Vec4 fog, Color fogColor);
    void draw(size_t item);

private:
    struct Range {
        GLint first = 0;
        GLsizei count = 0;
        GLuint texture = 0;
        BlendMode blend = BlendMode::Transparent;
        Color tint;
    };

    void addLine(const LineRenderer& line, const FrameView& v);
    // The on-screen side of one world unit at a particle's centre, in pixels (0 behind the eye).
    float pixelsPerUnit(const FrameView& v, Vec3 centre) const;
    // Sets `sideCap` from every particle the items hold.
    void budgetParticles(std::span<const DrawItem> items, const FrameView& v, Vec2 viewport);
    void addParticles(const ParticleSystem& system, const FrameView& v);
    void addSprite(const SpriteRenderer& sprite);
    void vertex(Vec3 p, Color c, Vec2 uv);
    void quad(const Vec3 (&corners)[4], Color c, Vec4 uv);  // corners: bl, br, tr, tl

    ShaderProgram program;
    GLint viewProjAt = -1, cameraAt = -1, textureAt = -1, colorAt = -1, additiveAt = -1,
          fogAt = -1, fogColorAt = -1;
    StreamBuffer stream;
    std::vector<Range> ranges;
    float fillShare = std::numeric_limits<float>::infinity();
    float focal = 1;        // pixels per unit of depth-scaled size, of the camera drawn
    float sideCap = 0;      // the largest on-screen particle side, pixels; infinity: none
    std::vector<float> sides, sideScratch;
};

}  // namespace iw
