// The renderer's GLSL programs, each one text for both stages (see ShaderProgram), written in
// the subset that GLSL 3.30 and GLSL ES 3.00 share.
#pragma once

// The sun's disc adds the sun's colour times GAIN * s^POWER at a cosine s from its centre: one
// figure for the shaders' text and for the square that Low draws the disc on.
#define IW_SUN_DISC_POWER 900.0
#define IW_SUN_DISC_GAIN 4.0

namespace iw::shaders {

constexpr int kMaxLights = 8;
// The bone palette's size in the skinned programs (SkinnedMeshRenderer::kMaxBones).
constexpr int kMaxBones = 64;
// Defined before a mesh program's text, it makes the program's skinned variant.
constexpr const char* kSkinnedDefine = "#define SKINNED 1\n";

// Meshes: vertex colours times the material's colour and main texture, lit by up to
// kMaxLights directional, point and spot lights (or unlit), with fog; skinned or not.
extern const char* const surface;
// The sky behind everything: a gradient from the horizon up, the sun's glow, fog at the
// horizon. Drawn as one triangle covering the viewport.
extern const char* const sky;
// The sky at Low: its colour worked per corner of a grid over the viewport, without the sun's
// disc; `sun` adds the disc (drawn with additive blending on a quad around the sun).
extern const char* const coarseSky;
extern const char* const sun;
// The sea: a grid around the camera lifted by the waves, with sky reflection, sun glints
// and fog; the waves fade out with distance, where the grid is too coarse for them. Defined
// before it, kCoarseDefine makes the variant that shades per vertex but for the glints.
extern const char* const sea;
constexpr const char* kCoarseDefine = "#define COARSE 1\n";
// Lines, particles and sprites: world-space vertices with colour and texture, unlit, fogged.
extern const char* const effects;
// A projector's texture thrown onto the meshes within its frustum; skinned or not.
extern const char* const projector;
// The UI: screen-pixel vertices with colour, a picture texture or a font's coverage, chosen per
// vertex among UNITS texture units (defined before this source).
extern const char* const ui;

}  // namespace iw::shaders
