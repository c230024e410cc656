/*
 * Checks particleSideCap, which finds the largest side a particle may have so that the squares of
 * the sides, summed after capping, fit a budget. Hand-computed cases come first, then a crowd
 * whose filled area is measured again.
 */
#include "engine/render/particle_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace iw {
namespace {

float fillUnder(const std::vector<float>& sides, float cap) {
    float fill = 0;
    for (float s : sides) fill += std::min(s, cap) * std::min(s, cap);
    return fill;
}

TEST(ParticleSideCap, TheBiggestParticlesShrinkToFitTheBudget) {
    // The small particles keep their area and the big ones share the rest. For 40, 30, 5 and a
    // budget of 1000, the 5 takes 25, and (1000 - 25) / 2 = 487.5 is the square of the cap.
    struct Case {
        const char* what;
        std::vector<float> sides;
        float budget, cap;
    } cases[] = {
        {"within the budget", {10, 20, 30}, 2000, INFINITY},
        {"exactly the budget", {10, 20, 30}, 1400, INFINITY},
        {"no particles", {}, 100, INFINITY},
        {"one too big", {100}, 2500, 50},
        {"the biggest alone shrinks", {40, 10, 10}, 1000, std::sqrt(800.0f)},
        {"the two biggest shrink to one side", {40, 30, 5}, 1000, std::sqrt(487.5f)},
        {"all shrink alike", {20, 20, 20, 20}, 400, 10},
        {"behind the eye counts nothing", {0, -5, 10}, 100, INFINITY},
        {"no budget", {10}, 0, 0},
    };
    std::vector<float> scratch;
    for (const Case& c : cases) {
        float cap = particleSideCap(c.sides, c.budget, scratch);
        // Infinity means that nothing needs shrinking; it is tested apart because a difference of
        // two infinities is not a number.
        if (std::isinf(c.cap)) {
            EXPECT_TRUE(std::isinf(cap)) << c.what << ": " << cap;
            continue;
        }
        EXPECT_NEAR(cap, c.cap, 1e-3f) << c.what;
        if (c.budget > 0) {
            EXPECT_NEAR(fillUnder(c.sides, cap), c.budget, c.budget * 1e-4f) << c.what;
        }
    }
}

TEST(ParticleSideCap, ACrowdOfUnequalParticlesFillsTheBudgetAndKeepsTheSmallOnes) {
    std::vector<float> sides;
    // As 37 and 120 share no factor, the sides run through 1 to 120 in mixed order.
    for (int i = 0; i < 300; ++i) sides.push_back(float(1 + (i * 37) % 120));
    std::vector<float> scratch;
    const float budget = 0.3f * fillUnder(sides, INFINITY);
    float cap = particleSideCap(sides, budget, scratch);
    EXPECT_NEAR(fillUnder(sides, cap), budget, budget * 1e-4f);
    EXPECT_GT(cap, 1);
    EXPECT_LT(cap, 120);
}

}  // namespace
}  // namespace iw
