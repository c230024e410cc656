/*
 * Checks the strength that HitShake gives a blast by its distance, and that a kick moves the
 * camera and then lets it return exactly to its place.
 */
#include "game/player/hit_shake.h"

#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class HitShakeTest : public test::TestWorld {};

TEST_F(HitShakeTest, NearerBlastsJoltHarderAndFarOnesNotAtAll) {
    HitShake& shake = make<HitShake>("Camera");
    struct Case { float distance, strength, jolt; };
    // With the default reach of 60 the jolt is strength * (1 - distance / 60), never below 0: 15
    // units at strength 2 give 2 * 0.75 = 1.5.
    for (const Case& c : {Case{0, 1, 1}, Case{30, 1, 0.5f}, Case{60, 1, 0}, Case{90, 1, 0}, Case{15, 2, 1.5f}})
        EXPECT_FLOAT_EQ(shake.joltAt(c.distance, c.strength), c.jolt) << c.distance;
    shake.reach = 0;
    EXPECT_FLOAT_EQ(shake.joltAt(0, 1), 0);
}

TEST_F(HitShakeTest, TheCameraSwaysAndSettlesBackWhereItWas) {
    HitShake& shake = make<HitShake>("Camera");
    shake.transform().setLocalPosition({1, 2, 3});
    step();
    // The blast is 10 units away, so it gives 1 - 10 / 60, about 0.83.
    HitShake::kick({1, 2, 13});
    EXPECT_GT(shake.trauma(), 0.8f);
    step();
    EXPECT_GT(glm::length(shake.transform().localPosition() - Vec3(1, 2, 3)), 1e-4f);
    step(120);
    EXPECT_FLOAT_EQ(shake.trauma(), 0);
    EXPECT_NEAR(glm::length(shake.transform().localPosition() - Vec3(1, 2, 3)), 0, 1e-5f);
}

}  // namespace
}  // namespace iw
