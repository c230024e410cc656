/*
 * Pins down the conventions of the math helpers: angles in degrees, x to the right, y up and z
 * forward, and the order in which Euler angles combine. Each test feeds a helper small values
 * whose result can be worked out by hand. Edge cases such as zero vectors, looking straight up or
 * down and factors outside 0 to 1 have their own checks.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

void expectVecNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Axes, PitchOfTenDegreesTipsTheNoseDown) {
    // Turning z by 10 degrees about x gives about (0, -0.17, 0.98), so a positive pitch lowers the
    // nose.
    Vec3 f = fromEuler({10, 0, 0}) * axis::forward;
    EXPECT_LT(f.y, 0);
    EXPECT_NEAR(angleBetween(f, axis::forward), 10, 1e-3);
}

TEST(Axes, PositiveYawTurnsRight) {
    expectVecNear(fromEuler({0, 90, 0}) * axis::forward, axis::right);
    Vec3 f = angleAxis(5, axis::up) * axis::forward;
    EXPECT_GT(f.x, 0);
}

TEST(Axes, CrossOfForwardAndTargetTellsRightFromLeft) {
    Vec3 forward = axis::forward;
    // With forward (0, 0, 1) the y of the product equals the target's x: 1 here and -1 below.
    EXPECT_GT(glm::cross(forward, Vec3(1, 0, 1)).y, 0);   // target on the right
    EXPECT_LT(glm::cross(forward, Vec3(-1, 0, 1)).y, 0);  // target on the left
}

TEST(Axes, PositiveRollTurnsRightIntoUp) {
    expectVecNear(fromEuler({0, 0, 90}) * axis::right, axis::up);
}

TEST(Euler, AppliesZThenXThenY) {
    Vec3 e{20, 30, 40};
    // The rightmost factor acts first: 40 degrees about z, then 20 about x, then 30 about y.
    Quat expected = angleAxis(e.y, axis::up) * angleAxis(e.x, axis::right) *
                    angleAxis(e.z, axis::forward);
    Quat q = fromEuler(e);
    // q and -q are the same rotation, so the dot product may be 1 or -1 and its size is what
    // counts.
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1, 1e-5);
}

TEST(Euler, RoundTripsIntoZeroTo360) {
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{10, 0, 0}, {10, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{80, 200, 10}, {80, 200, 10}},
        {{0, 0, -30}, {0, 0, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        // Compares angles one by one, which works because these pitches stay clear of 90 degrees,
        // where the angles stop being unique.
        expectVecNear(toEuler(fromEuler(c.in)), c.out, 1e-2f);
    }
}

TEST(Euler, StraightDownKeepsTheHeading) {
    Quat q = fromEuler({90, 30, 0});
    Vec3 e = toEuler(q);
    // At a pitch of 90 yaw and roll turn about the same axis, so other angles may describe the
    // same rotation. The rotations are compared instead.
    EXPECT_NEAR(std::abs(glm::dot(fromEuler(e), q)), 1, 1e-4);
}

TEST(LookRotation, PointsForwardAlongTheGivenDirection) {
    Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.01f}};
    for (Vec3 d : dirs) expectVecNear(lookRotation(d) * axis::forward, glm::normalize(d));
    Quat q = lookRotation({1, 0, 0});
    expectVecNear(q * axis::up, axis::up);
}

TEST(LookRotation, ZeroForwardKeepsIdentityAndParallelUpStillWorks) {
    EXPECT_EQ(lookRotation(Vec3(0)), identity());
    // Forward is parallel to the usual up here, which leaves the roll open, so only the direction
    // is checked.
    expectVecNear(lookRotation({0, 1, 0}) * axis::forward, {0, 1, 0});
}

TEST(Normalize, ShortVectorsBecomeZero) {
    EXPECT_EQ(normalizeSafe(Vec3(1e-6f, 0, 0)), Vec3(0));
    expectVecNear(normalizeSafe(Vec3(0, 3, 4)), {0, 0.6f, 0.8f});
}

TEST(Blend, FactorsClampToZeroOne) {
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0);
    Quat a = identity(), b = angleAxis(90, axis::up);
    // A factor of 2 would turn 180 degrees; clamped to 1 it stops at 90, which is right.
    EXPECT_NEAR(angleBetween(slerp(a, b, 2.0f) * axis::forward, axis::right), 0, 1e-2);
    EXPECT_NEAR(angleBetween(lerp(a, b, 0.5f) * axis::forward, Vec3(1, 0, 1)), 0, 1e-2);
}

TEST(Angles, SignRepeatAndDeltaAngle) {
    EXPECT_EQ(signOf(0), 1);
    EXPECT_EQ(signOf(-0.5f), -1);
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    // Wraps upwards for negative input, where std::fmod would give -10.
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    // From 350 to 10 the short way is 20 forward, not 340 back.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(angleBetween({1, 0, 0}, {-1, 0, 0}), 180);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3);
    // A step of 3 would reach 12, but the move stops at its target.
    EXPECT_FLOAT_EQ(moveTowards(9.0f, 10.0f, 3.0f), 10);
}

TEST(SmoothDamp, ReachesTheTargetWithoutOvershoot) {
    float v = 0, x = 0, highest = 0;
    for (int i = 0; i < 300; ++i) {
        // v carries the speed from one call to the next, so it must be kept along with the value
        // it belongs to.
        x = smoothDamp(x, 10, v, 0.3f, 1.0f / 60);
        highest = std::max(highest, x);
    }
    EXPECT_NEAR(x, 10, 1e-3);
    EXPECT_LE(highest, 10.0f);
    // Roughly the smooth time gets most of the way there.
    float y = 0, vy = 0;
    // 18 frames of 1/60 s make 0.3 s, exactly the smooth time.
    for (int i = 0; i < 18; ++i) y = smoothDamp(y, 10, vy, 0.3f, 1.0f / 60);
    EXPECT_GT(y, 5);
    EXPECT_LT(y, 10);
}

TEST(SmoothDamp, AngleTakesTheShortWay) {
    float v = 0;
    float a = smoothDampAngle(350, 10, v, 0.1f, 0.05f);
    // The long way round would lower the angle below 350.
    EXPECT_GT(a, 350);
}

TEST(Format, TwoDigitClock) {
    EXPECT_EQ(twoDigitClock(90), "01:30");
    EXPECT_EQ(twoDigitClock(0), "00:00");
    EXPECT_EQ(twoDigitClock(19), "00:19");
    // Minutes are not carried into hours: 6000 s are 100 minutes, and the field grows to three
    // digits.
    EXPECT_EQ(twoDigitClock(6000), "100:00");
}

}  // namespace
}  // namespace iw
