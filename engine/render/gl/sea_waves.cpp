/*
 * Turns a wave height into packed per-wave numbers, then sums the same four sines to answer height
 * and slope queries. Both queries must use the same phase expression, or normals stop matching the
 * surface.
 */
#include "engine/render/gl/sea_waves.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {

struct WaveShape {
    float angle;       // degrees from +x toward +z
    float wavelength;  // world units
    float share;       // of the amplitude sum
    float phase;       // radians
};

// A long swell with shorter waves across it; the shares sum to 1.
constexpr WaveShape kShapes[kSeaWaveCount] = {
    {20, 24.0f, 0.42f, 0.0f},
    {-25, 11.5f, 0.28f, 1.7f},
    {65, 6.3f, 0.18f, 4.1f},
    {-70, 3.4f, 0.12f, 2.6f},
};

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831853f;

}  // namespace

SeaWaveSet seaWaves(float waveHeight) {
    SeaWaveSet set;
    // A negative height counts as flat water. A height of 2 gives half = 1 and amplitudes 0.42,
    // 0.28, 0.18 and 0.12.
    float half = std::max(waveHeight, 0.0f) * 0.5f;
    for (int i = 0; i < kSeaWaveCount; ++i) {
        const WaveShape& w = kShapes[i];
        float a = glm::radians(w.angle);
        float k = kTwoPi / w.wavelength;
        // Deep water: angular speed is sqrt(g * k). Wavelength 24 gives k about 0.262 and speed
        // about 1.60 radians per second.
        set.shape[size_t(i)] = {std::cos(a), std::sin(a), k, std::sqrt(kGravity * k)};
        set.amplitude[size_t(i)] = {half * w.share, w.phase, 0, 0};
    }
    return set;
}

float seaHeight(const SeaWaveSet& waves, Vec2 xz, float time) {
    float h = 0;
    for (int i = 0; i < kSeaWaveCount; ++i) {
        Vec4 s = waves.shape[size_t(i)], a = waves.amplitude[size_t(i)];
        h += a.x * std::sin(s.z * (s.x * xz.x + s.y * xz.y) - s.w * time + a.y);
    }
    return h;
}

Vec3 seaNormal(const SeaWaveSet& waves, Vec2 xz, float time) {
    float dx = 0, dz = 0;
    for (int i = 0; i < kSeaWaveCount; ++i) {
        Vec4 s = waves.shape[size_t(i)], a = waves.amplitude[size_t(i)];
        // The derivative of seaHeight's sine along the wave's direction, split below into x and z
        // slopes.
        float c = a.x * s.z * std::cos(s.z * (s.x * xz.x + s.y * xz.y) - s.w * time + a.y);
        dx += c * s.x;
        dz += c * s.y;
    }
    // The y of 1 keeps the length above zero, even on flat water.
    return glm::normalize(Vec3(-dx, 1, -dz));
}

}  // namespace iw
