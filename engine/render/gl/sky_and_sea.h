// Draws the sky and the animated sea of a camera's view. The sea is a disc of rings around
// the camera out to its far plane, dense near the camera and coarse far away, lifted by the
// waves of sea_waves.h in the vertex shader.
#pragma once

#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/shader_program.h"

#include <array>
#include <string>

namespace iw {

// The corners of a square around the direction toward the sun, as directions in
// triangle-strip order, each side `reach` radians from the centre.
std::array<Vec3, 4> sunSquare(Vec3 towardSun, float reach);
// How far from the sun's centre (radians) its disc still adds half a step of 8-bit colour,
// for the sun's brightest channel; 0 when it never does.
float sunDiscReach(float brightest);

class SkyAndSea {
public:
    static constexpr int kRings = 64;
    static constexpr int kSegments = 96;
    static constexpr float kInnerRadius = 0.25f;
    static constexpr float kWaveFadeStart = 60, kWaveFadeEnd = 220;  // world units
    static constexpr int kSkyCellsAcross = 24, kSkyRows = 16;            // the coarse sky's grid

    SkyAndSea() = default;
    SkyAndSea(const SkyAndSea&) = delete;
    SkyAndSea& operator=(const SkyAndSea&) = delete;
    ~SkyAndSea() { release(); }

    std::string start(GlDialect dialect);
    // The share of kRings and kSegments the sea is built with, in (0, 1]; a change rebuilds it.
    void setDetail(float share);
    // Coarse, the sky works its colour per corner of a grid and draws the sun's disc on its
    // own, and the sea shades per vertex but for the sun's glints.
    void setCoarse(bool c) { coarse = c; }
    void release();

    // The sky fills what nothing else covered: draw it after the scene, with the depth test.
    // Returns the draw calls it made.
    int drawSky(const FrameView& v, const Lighting& l, const Atmosphere& look);
    void drawSea(const FrameView& v, const Lighting& l, const Atmosphere& look, float time);

private:
    struct SkyUniforms {
        GLint inverseViewProj, cameraPos, sky, horizon, sea, sunDir, sunColor, fog, fogColor;
    };
    struct SeaUniforms {
        GLint viewProj, cameraPos, seaLevel, radii, waveShape, waveAmp, time, fade, seaColor, sky,
            horizon, sunDir, sunColor, ambient, fog, fogColor, ringStep;
    };

    struct SunUniforms {
        GLint viewProj, corners, sunDir, sunColor, fog;
    };

    static SkyUniforms skyUniformsOf(const ShaderProgram& program);
    static SeaUniforms seaUniformsOf(const ShaderProgram& program);
    static void setSkyUniforms(const SkyUniforms& at, const FrameView& v, const Lighting& l,
                               const Atmosphere& look);
    void buildDisc();
    // False when the sun is too dim for a disc.
    bool drawSun(const FrameView& v, const Lighting& l, const Atmosphere& look);

    ShaderProgram skyProgram, coarseSkyProgram, sunProgram, seaProgram, coarseSeaProgram;
    SkyUniforms skyAt{}, coarseSkyAt{};
    GLint gridAt = -1;
    SunUniforms sunAt{};
    bool coarse = false;
    SeaUniforms seaAt{}, coarseSeaAt{};
    GLuint emptyVao = 0;
    GLuint discVao = 0, discVbo = 0, discIbo = 0;
    GLsizei discIndices = 0;
    int rings = kRings, segments = kSegments;
};

}  // namespace iw
