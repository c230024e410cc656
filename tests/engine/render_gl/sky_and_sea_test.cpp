#include "engine/render/gl/sky_and_sea.h"

#include <gtest/gtest.h>

#include <cmath>

namespace iw {
namespace {

float angleBetween(Vec3 a, Vec3 b) { return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)); }

TEST(SunSquare, SurroundsTheSunAtItsReachEvenStraightUpOrDown) {
    const float reach = 0.12f;
    for (Vec3 sun : {Vec3(0.3f, 0.7f, -0.5f), Vec3(0, 1, 0), Vec3(0, -2, 0), Vec3(1, 0, 0), Vec3(0)}) {
        std::array<Vec3, 4> q = sunSquare(sun, reach);
        Vec3 centre = sun == Vec3(0) ? Vec3(0, 1, 0) : glm::normalize(sun);
        for (const Vec3& c : q) {
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
            // A corner lies diagonally out: its angle is atan(tan(reach) * sqrt 2).
            EXPECT_NEAR(angleBetween(c, centre), std::atan(std::tan(reach) * std::sqrt(2.0f)), 1e-4f);
        }
        // The middles of the sides lie at the reach, so the disc fits inside.
        EXPECT_NEAR(angleBetween(q[0] + q[1], centre), reach, 1e-4f);
        EXPECT_NEAR(angleBetween(q[0] + q[2], centre), reach, 1e-4f);
        // Triangle-strip order: the two triangles (0 1 2) and (1 3 2) turn the same way.
        Vec3 n1 = glm::cross(q[1] - q[0], q[2] - q[0]), n2 = glm::cross(q[3] - q[1], q[2] - q[1]);
        EXPECT_GT(glm::dot(n1, n2), 0);
    }
}

TEST(SunDiscReach, IsWhereTheDiscFadesBelowHalfAStepOfColour) {
    for (float brightest : {0.3f, 1.0f, 2.5f}) {
        float reach = sunDiscReach(brightest);
        EXPECT_GT(reach, 0);
        EXPECT_LT(reach, 0.25f);
        EXPECT_NEAR(brightest * 4 * std::pow(std::cos(reach), 900.0f), 0.5f / 255.0f, 1e-5f) << brightest;
    }
    EXPECT_LT(sunDiscReach(1), sunDiscReach(2.5f));
    EXPECT_EQ(sunDiscReach(0), 0);
    EXPECT_EQ(sunDiscReach(0.0001f), 0);
    EXPECT_EQ(sunDiscReach(std::nanf("")), 0);
}

}  // namespace
}  // namespace iw
