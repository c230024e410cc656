/*
 * Checks the waves that seaWaves builds from a wave height, and the surface height and normal
 * computed from them at a point and time. The tests read the set's own numbers, then sample the
 * surface for its bounds, its mean and its slope.
 */
#include "engine/render/gl/sea_waves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace iw {
namespace {

TEST(SeaWaves, AmplitudesAddUpToHalfTheWaveHeight) {
    for (float height : {0.0f, 0.4f, 2.5f}) {
        SeaWaveSet w = seaWaves(height);
        float sum = 0;
        // The sum bounds the surface: if all crests met at one point, a wave height of 2.5 would
        // give 1.25 there.
        for (const Vec4& a : w.amplitude) sum += a.x;
        EXPECT_NEAR(sum, height * 0.5f, 1e-6f) << height;
    }
}

TEST(SeaWaves, TheSurfaceStaysWithinHalfTheWaveHeight) {
    SeaWaveSet w = seaWaves(1.0f);
    float lo = 0, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        // The points fill a grid 97 wide, x from -60 to about 71.5, while time runs on to about
        // 52, so place and moment vary together.
        Vec2 p{float(i % 97) * 1.37f - 60, float(i / 97) * 2.11f - 40};
        float h = seaHeight(w, p, float(i) * 0.013f);
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    EXPECT_LE(hi, 0.5f);
    EXPECT_GE(lo, -0.5f);
    EXPECT_GT(hi - lo, 0.4f);  // and it does move
}

TEST(SeaWaves, AveragesToTheWaterHeight) {
    SeaWaveSet w = seaWaves(1.0f);
    double sum = 0;
    int n = 0;
    for (float x = -200; x < 200; x += 0.7f)
        for (float z = -200; z < 200; z += 3.3f, ++n) sum += seaHeight(w, {x, z}, 3.0f);
    // The patch does not hold a whole number of every wave, so the mean only comes near zero.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
}

TEST(SeaWaves, NoWaveHeightIsAFlatSea) {
    SeaWaveSet w = seaWaves(0);
    EXPECT_EQ(seaHeight(w, {3, 4}, 5), 0.0f);
    EXPECT_EQ(seaNormal(w, {3, 4}, 5), Vec3(0, 1, 0));
}

TEST(SeaWaves, WavesRunAtDeepWaterSpeeds) {
    SeaWaveSet w = seaWaves(1.0f);
    for (const Vec4& s : w.shape) {
        EXPECT_NEAR(std::hypot(s.x, s.y), 1.0f, 1e-6f);     // a unit direction
        EXPECT_NEAR(s.w * s.w, 9.81f * s.z, 1e-3f);          // omega^2 = g k
    }
    // Longer waves (smaller k) run faster: phase speed omega / k = sqrt(g / k).
    for (size_t i = 1; i < w.shape.size(); ++i)
        EXPECT_GT(w.shape[i - 1].w / w.shape[i - 1].z, w.shape[i].w / w.shape[i].z);
}

TEST(SeaWaves, TheNormalIsTheSlopeOfTheHeight) {
    SeaWaveSet w = seaWaves(0.8f);
    const float e = 1e-3f;
    for (Vec2 p : {Vec2(0, 0), Vec2(12.5f, -3.25f), Vec2(-40, 71)}) {
        float t = 2.75f;
        // Central differences measure the slope without using seaNormal. A surface y = h(x, z) has
        // the normal (-dh/dx, 1, -dh/dz) before scaling to unit length.
        float dx = (seaHeight(w, p + Vec2(e, 0), t) - seaHeight(w, p - Vec2(e, 0), t)) / (2 * e);
        float dz = (seaHeight(w, p + Vec2(0, e), t) - seaHeight(w, p - Vec2(0, e), t)) / (2 * e);
        Vec3 expected = glm::normalize(Vec3(-dx, 1, -dz));
        Vec3 n = seaNormal(w, p, t);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(n, expected), 1.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace iw
