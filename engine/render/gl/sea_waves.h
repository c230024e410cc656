// The sea's surface as the renderer draws it: four travelling sine waves around the water
// height, with deep-water speeds (longer waves run faster). The same packed numbers drive
// the vertex shader and these functions, so code on the CPU sees the waves that are drawn.
#pragma once

#include "engine/core/math.h"

#include <array>

namespace iw {

constexpr int kSeaWaveCount = 4;

// Per wave: (direction x, direction z, wave number 2π/λ, angular speed) and
// (amplitude, phase, 0, 0), the way the shader reads them.
struct SeaWaveSet {
    std::array<Vec4, kSeaWaveCount> shape{};
    std::array<Vec4, kSeaWaveCount> amplitude{};
};

// The waves for a crest-to-trough height: their amplitudes add up to half of it, so the
// surface never leaves seaLevel ± waveHeight / 2.
SeaWaveSet seaWaves(float waveHeight);
// Height of the surface above the water height at a point of the xz plane and a time.
float seaHeight(const SeaWaveSet& waves, Vec2 xz, float time);
// The surface's unit normal there (pointing up).
Vec3 seaNormal(const SeaWaveSet& waves, Vec2 xz, float time);

}  // namespace iw
