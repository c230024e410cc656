/*
 * Checks how Body2D moves its transform: by its velocity in x and y with z left alone, by scaled
 * 2D gravity, and not at all at time scale 0.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

using test::kStep;

class Body2DTest : public test::PhysicsTest {};

TEST_F(Body2DTest, MovesInThePlaneByItsVelocity) {
    auto& b = make<Body2D>("shot");
    b.transform().setPosition(Vec3(1, 2, 3));
    b.gravityScale = 0;
    b.velocity = Vec2(3, -4);
    steps(50);
    // Fifty steps of 0.02 make one second, so x goes from 1 to 4 and y from 2 to -2.
    EXPECT_NEAR(b.transform().position().x, 1 + 3 * 50 * kStep, 1e-4);
    EXPECT_NEAR(b.transform().position().y, 2 - 4 * 50 * kStep, 1e-4);
    EXPECT_EQ(b.transform().position().z, 3);
}

TEST_F(Body2DTest, GravityScalesTheWorlds2DGravity) {
    physics.setGravity2D(Vec2(0, -10));
    auto& b = make<Body2D>("shot");
    b.gravityScale = 0.5f;
    steps(10);
    EXPECT_NEAR(b.velocity.y, -5 * 10 * kStep, 1e-5);
    EXPECT_NEAR(b.velocity.x, 0, 1e-6);
    // Velocity changes before position does, so step k moves 5 * k * kStep^2 down, and ten steps
    // add up to 1 + 2 + ... + 10 = 55 of those.
    EXPECT_NEAR(b.transform().position().y, -5 * kStep * kStep * 55, 1e-5);
}

TEST_F(Body2DTest, StandsStillWhenTimeDoes) {
    auto& b = make<Body2D>("shot");
    b.velocity = Vec2(1, 0);
    world.setTimeScale(0);
    step(10);
    EXPECT_EQ(b.transform().position(), Vec3(0));
}

}  // namespace
}  // namespace iw
