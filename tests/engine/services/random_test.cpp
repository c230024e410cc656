/*
 * Checks the seeded Random generator and the perlinNoise function. Exact comparisons cover the raw
 * output and repeated seeds, while the other Random tests draw many samples and check bounds,
 * averages and counts. The seeds are fixed, so a run draws the same numbers each time and the
 * statistical limits do not fail by chance now and then. The noise tests look at range, variation
 * and smoothness between close points.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace iw {
namespace {

// The published first outputs of the reference PCG32 seeded with 42 on stream 54.
TEST(Random, MatchesReferencePcg32) {
    Random random(42, 54);
    const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                      0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t value : expected) EXPECT_EQ(random.next(), value);
}

// One draw of every kind, folded into numbers that two generators can compare.
std::vector<double> drawMix(Random& random, int rounds) {
    // The order of the draws is part of the result, as each one moves the generator on. The
    // weights 1, 10 and 100 let a change in any one coordinate of the point show in the sum.
    std::vector<double> drawn;
    for (int i = 0; i < rounds; ++i) {
        drawn.push_back(random.value());
        drawn.push_back(random.range(-5.0f, 5.0f));
        drawn.push_back(random.range(0, 9));
        glm::vec3 inside = random.insideUnitSphere();
        drawn.push_back(inside.x + 10 * inside.y + 100 * inside.z);
        drawn.push_back(random.onUnitCircle().x);
    }
    return drawn;
}

TEST(Random, SameSeedGivesSameSequence) {
    Random a(2026), b(2026), c(2027);
    std::vector<double> fromA = drawMix(a, 500);
    EXPECT_EQ(fromA, drawMix(b, 500));
    EXPECT_NE(fromA, drawMix(c, 500));
    // Reseeding after 500 rounds must bring back the whole state, so that the generator behaves
    // like one newly made with that seed.
    a.reseed(2026);
    EXPECT_EQ(drawMix(a, 500), fromA);
}

TEST(Random, ValueCoversZeroToOne) {
    Random random(7);
    double sum = 0;
    float low = 1, high = 0;
    constexpr int draws = 200'000;
    for (int i = 0; i < draws; ++i) {
        float v = random.value();
        ASSERT_GE(v, 0.0f);
        // Exactly 1 is allowed here, unlike the integer range, which leaves out its maximum.
        ASSERT_LE(v, 1.0f);
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // The average of 200,000 uniform draws strays by about 0.0006, so 0.005 leaves ample room.
    // About 20 draws should fall within 1e-4 of each end.
    EXPECT_NEAR(sum / draws, 0.5, 0.005);
    EXPECT_LT(low, 1e-4f);
    EXPECT_GT(high, 1.0f - 1e-4f);
}

// The bounds may come in either order, and equal bounds must give that one value. The very narrow
// range from 100 to 100.001 is where float rounding could most easily step over an end.
TEST(Random, FloatRangeStaysInsideItsBounds) {
    const struct {
        float min, max;
    } cases[] = {{-3, 5}, {5, -3}, {2, 2}, {0, 1e-6f}, {-1e30f, 1e30f}, {100, 100.001f}};
    Random random(11);
    for (const auto& c : cases) {
        float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
        double sum = 0;
        for (int i = 0; i < 20'000; ++i) {
            float v = random.range(c.min, c.max);
            ASSERT_GE(v, low) << c.min << ".." << c.max;
            ASSERT_LE(v, high) << c.min << ".." << c.max;
            sum += v;
        }
        double middle = (double(low) + high) / 2;
        // The allowed error is 2% of the width, so 0.16 around the middle 1 for -3 to 5. The added
        // 1e-9 keeps the limit above zero when both bounds are equal.
        EXPECT_NEAR(sum / 20'000, middle, (double(high) - low) * 0.02 + 1e-9);
    }
}

TEST(Random, IntRangeExcludesItsMaximum) {
    const struct {
        int min, max;
    } cases[] = {{0, 9}, {-5, -2}, {3, 4}, {0, 2}, {-1000, 1000}};
    Random random(5);
    for (const auto& c : cases) {
        // One counter for each value from min up to max - 1, so the range 0 to 9 has nine.
        std::vector<int> counts(size_t(c.max - c.min), 0);
        constexpr int draws = 50'000;
        for (int i = 0; i < draws; ++i) {
            int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[size_t(v - c.min)];
        }
        // For nine values this is about 5556 draws each. The square root is about 75, so a count
        // may be off by roughly 374.
        double expected = double(draws) / counts.size();
        for (int count : counts)
            EXPECT_NEAR(count, expected, 5 * std::sqrt(expected) + 1) << c.min << ".." << c.max;
    }
}

TEST(Random, IntRangeEdges) {
    Random random(3);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(random.range(7, 7), 7);
        // An empty or reversed integer range gives its first argument; the bounds are not swapped
        // as they are for floats.
        EXPECT_EQ(random.range(7, 3), 7);
        // The width of this range, 2^32 - 1, does not fit an int, so it shows whether the
        // calculation copes with such widths.
        int wide = random.range(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
    }
    // Draws over the whole int range reach both halves.
    int negative = 0;
    for (int i = 0; i < 1000; ++i) negative += random.range(INT_MIN, INT_MAX) < 0;
    // Half of 1000 draws should be negative, give or take about 16, so 400 to 600 is a wide
    // margin.
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 600);
}

TEST(Random, InsideUnitSphereFillsTheBall) {
    Random random(9);
    constexpr int draws = 50'000;
    glm::dvec3 sum(0);
    int outerShell = 0;
    for (int i = 0; i < draws; ++i) {
        glm::vec3 p = random.insideUnitSphere();
        ASSERT_LE(glm::length(p), 1.0f + 1e-6f);
        sum += glm::dvec3(p);
        outerShell += glm::length(p) > 0.5f;
    }
    // The average point lies near the centre if no direction is favoured.
    EXPECT_LT(glm::length(sum / double(draws)), 0.02);
    // A uniform ball holds 1 - 0.5^3 = 87.5% of its volume outside half the radius.
    EXPECT_NEAR(double(outerShell) / draws, 0.875, 0.01);
}

TEST(Random, OnUnitSphereAndCircleHaveLengthOne) {
    Random random(13);
    glm::dvec3 sphereSum(0);
    glm::dvec2 circleSum(0);
    int quadrants[4] = {};
    for (int i = 0; i < 20'000; ++i) {
        glm::vec3 s = random.onUnitSphere();
        glm::vec2 c = random.onUnitCircle();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
        ASSERT_NEAR(glm::length(c), 1.0f, 1e-5f);
        sphereSum += glm::dvec3(s);
        circleSum += glm::dvec2(c);
        // A negative x adds 2 and a negative y adds 1, so a point with x < 0 and y > 0 counts in
        // slot 2. Each quadrant should get about 5000 of the 20,000 points.
        ++quadrants[(c.x < 0) * 2 + (c.y < 0)];
    }
    EXPECT_LT(glm::length(sphereSum / 20'000.0), 0.02);
    EXPECT_LT(glm::length(circleSum / 20'000.0), 0.02);
    for (int count : quadrants) EXPECT_NEAR(count, 5000, 300);
}

TEST(PerlinNoise, StaysInRangeAndVaries) {
    float low = 1, high = 0;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j) {
            // The samples run from -20 to about 32 in x and from 7 to about 46 in y, so negative
            // coordinates are covered too.
            float n = perlinNoise({i * 0.173f - 20, j * 0.131f + 7});
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            low = std::min(low, n);
            high = std::max(high, n);
        }
    EXPECT_LT(low, 0.25f);
    EXPECT_GT(high, 0.75f);
    // The same point gives the same value again, so the noise does not depend on earlier calls.
    EXPECT_EQ(perlinNoise({3.3f, 4.7f}), perlinNoise({3.3f, 4.7f}));
}

TEST(PerlinNoise, NearbyPointsGiveNearbyValues) {
    Random random(21);
    constexpr float step = 1e-3f;
    for (int i = 0; i < 5000; ++i) {
        // Half the points sit just beside a lattice line, where the cells meet.
        glm::vec2 p(random.range(-50.0f, 50.0f), random.range(-50.0f, 50.0f));
        // Every second point sits half a step left of a whole number, so adding a step in x
        // crosses the line: 11.9995 becomes 12.0005.
        if (i % 2) p.x = std::round(p.x) - step / 2;
        float here = perlinNoise(p);
        // The limit allows a slope of 4 per unit, or 0.004 for this step; a jump between cells
        // would exceed it.
        EXPECT_LT(std::abs(perlinNoise(p + glm::vec2(step, 0)) - here), 4 * step) << p.x;
        EXPECT_LT(std::abs(perlinNoise(p + glm::vec2(0, step)) - here), 4 * step) << p.y;
    }
}

}  // namespace
}  // namespace iw
