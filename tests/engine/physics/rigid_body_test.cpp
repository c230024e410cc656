/*
 * Checks how rigid bodies move and how they exchange poses with their transforms: drag, force
 * modes, gravity, frozen axes, kinematic motion, teleports, centre of mass, sleep, and being
 * switched off or moved to another physics world. Most tests build a body, act on it, advance a
 * fixed number of steps and compare with a value worked out by hand from the step length kStep.
 * Some read results before any step, because part of the interface has to answer at once. The last
 * tests start without a physics world and add or replace one while bodies already exist.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

using test::EveryStep;
using test::kStep;

class RigidBodyTest : public test::PhysicsTest {
protected:
    // A unit box with no gravity, far from anything.
    RigidBody& floating(const std::string& name, Vec3 pos = Vec3(0, 10, 0), float mass = 1) {
        RigidBody& rb = body(box(name, pos), mass);
        // Gravity and angular drag are off so that only what a test applies changes the motion,
        // and expected values stay simple.
        rb.useGravity = false;
        rb.angularDrag = 0;
        return rb;
    }
    // Attaches a callback that repeats an action on each step, as a continuous push needs. Callers
    // capture locals of the test by reference, so the callback may run only while the test body
    // does.
    void everyStep(SceneObject& o, std::function<void()> fn) {
        o.addComponent<EveryStep>().fn = std::move(fn);
    }
};

// Drag and mass for one run of the drag rule.
struct DragCase {
    float drag;
    float mass;
    friend void PrintTo(const DragCase& c, std::ostream* os) {
        *os << "drag " << c.drag << ", mass " << c.mass;
    }
};

class DragRule : public RigidBodyTest, public ::testing::WithParamInterface<DragCase> {};

// Pushes by the same velocity change each step and compares both the first step and the settled
// speed with the formula. The change ignores mass, so the cases with mass 7 and 0.2 must obey the
// same formula as those with mass 1.
TEST_P(DragRule, FixedVelocityChangeEveryStepSettlesWhereTheRulePredicts) {
    const auto [drag, mass] = GetParam();
    const float dv = 0.1f;
    RigidBody& rb = floating("pushed", Vec3(0, 10, 0), mass);
    rb.drag = drag;
    everyStep(rb.object(), [&] { rb.addForce(Vec3(dv, 0, 0), ForceMode::VelocityChange); });
    steps(1);
    // The first step: the change, then the division.
    EXPECT_NEAR(rb.velocity().x, dv / (1 + drag * kStep), 1e-6);
    // The gap to the settled speed shrinks by a factor 1 / (1 + drag * step) per step, so the
    // smallest drag, 0.5, settles last and sets how many steps are needed. The tolerance below is
    // relative because the settled speeds differ by a factor of about 2000 between drag 0.5 and
    // 999.
    steps(1500);
    // v = (v + dv) / (1 + drag * step) has its fixed point at dv / (drag * step).
    EXPECT_NEAR(rb.velocity().x, dv / (drag * kStep), 1e-3 * dv / (drag * kStep));
    EXPECT_NEAR(rb.velocity().y, 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragRule,
                         ::testing::Values(DragCase{0.5f, 1}, DragCase{1, 1}, DragCase{4, 1},
                                           DragCase{10, 7}, DragCase{80, 1}, DragCase{999, 0.2f}));

TEST_F(RigidBodyTest, AngularDragDividesAngularVelocityEachStep) {
    RigidBody& rb = floating("spinner");
    rb.angularDrag = 2;
    rb.setAngularVelocity(Vec3(0, 3, 0));
    steps(10);
    // Each step divides by 1 + 2 * step, so ten steps divide the initial 3 by the tenth power of
    // it. A decay computed as an exponential would give a slightly different number.
    EXPECT_NEAR(rb.angularVelocity().y, 3 / std::pow(1 + 2 * kStep, 10.0f), 1e-4);
}

TEST_F(RigidBodyTest, AngularVelocityIsCappedAtItsMaximum) {
    RigidBody& rb = floating("spinner");
    rb.maxAngularVelocity = 7;
    // Far above the cap of 7; the excess must be gone after one step, with the length of the
    // vector limited and not each axis.
    rb.setAngularVelocity(Vec3(0, 0, 200));
    steps(1);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 7, 1e-4);
}

// One force mode and mass, with the speed that an input of 2 should give.
struct ModeCase {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step, for an input of 2 along x
    friend void PrintTo(const ModeCase& c, std::ostream* os) {
        *os << "mode " << int(c.mode) << ", mass " << c.mass;
    }
};

class ForceModes : public RigidBodyTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModes, EachModeChangesVelocityAsDocumented) {
    const auto [mode, mass, expected] = GetParam();
    RigidBody& rb = floating("body", Vec3(0, 10, 0), mass);
    rb.addForce(Vec3(2, 0, 0), mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, expected, 1e-5);
    // Nothing is applied before this second step. A force that was not cleared would add to the
    // speed again.
    steps(1);
    EXPECT_NEAR(rb.velocity().x, expected, 1e-5) << "a force lasts one step only";
}

// For an input of 2 and mass 4, an impulse gives 2 / 4 = 0.5, a force gives 0.5 times the step,
// and an acceleration gives 2 times the step because mass does not count. A velocity change gives
// 2 at mass 1 and mass 5 alike.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ModeCase{ForceMode::VelocityChange, 1, 2},
                                           ModeCase{ForceMode::VelocityChange, 5, 2},
                                           ModeCase{ForceMode::Impulse, 1, 2},
                                           ModeCase{ForceMode::Impulse, 4, 0.5f},
                                           ModeCase{ForceMode::Force, 1, 2 * kStep},
                                           ModeCase{ForceMode::Force, 4, 0.5f * kStep},
                                           ModeCase{ForceMode::Acceleration, 4, 2 * kStep}));

TEST_F(RigidBodyTest, ForceAtAPointOffTheCentreSpinsTheBody) {
    RigidBody& rb = floating("box");
    // Raises the cap well above the expected spin of 6, so that clamping cannot alter the result.
    rb.maxAngularVelocity = 100;
    // A unit cube of mass 1 has inertia 1/6 about each axis; r x J = (1,0,0) x (0,0,1).
    rb.addForceAtPosition(Vec3(0, 0, 1), rb.position() + Vec3(1, 0, 0), ForceMode::Impulse);
    // Read without a step: an impulse must show in the velocities at once. The cross product is
    // (0, -1, 0), and dividing by the inertia 1/6 gives -6 about y.
    EXPECT_NEAR(rb.velocity().z, 1, 1e-5);
    EXPECT_NEAR(rb.angularVelocity().y, -6, 1e-4);
    EXPECT_NEAR(rb.angularVelocity().x, 0, 1e-5);

    RigidBody& still = floating("still", Vec3(5, 10, 0));
    // Applied at the centre of mass the lever arm is zero, so the whole impulse goes into linear
    // motion.
    still.addForceAtPosition(Vec3(0, 0, 1), still.worldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(glm::length(still.angularVelocity()), 0, 1e-6);
    EXPECT_NEAR(still.velocity().z, 1, 1e-5);
}

TEST_F(RigidBodyTest, RelativeForceAndPointVelocityUseTheBodysPose) {
    RigidBody& rb = floating("box");
    // No step follows the rotation, so the relative force has to use the pose just written to the
    // transform and not the one from before.
    rb.transform().setRotation(angleAxis(90, axis::up));
    rb.addRelativeForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    EXPECT_NEAR(glm::length(rb.velocity() - axis::right), 0, 1e-5)
        << "local forward is world right";
    rb.setVelocity(Vec3(0));
    rb.setAngularVelocity(Vec3(0, 2, 0));
    Vec3 p = rb.position() + Vec3(0, 0, 1);
    // The point is 1 along z from the centre and the spin is 2 about y, so the point moves at (2,
    // 0, 0); the linear part was set to zero above.
    EXPECT_NEAR(glm::length(rb.pointVelocity(p) - glm::cross(Vec3(0, 2, 0), Vec3(0, 0, 1))), 0,
                1e-5);
}

TEST_F(RigidBodyTest, ContinuousForceAtAPointTurnsTheBodyOverSteps) {
    RigidBody& rb = floating("box");
    rb.maxAngularVelocity = 100;
    // The point of attack is turned with the body, so it stays on the same spot of the box. The
    // lever arm shortens slightly as the box tilts, which the tolerance on the spin allows for.
    everyStep(rb.object(), [&] {
        rb.addForceAtPosition(Vec3(0, 1, 0), rb.position() + rb.rotation() * Vec3(0.5f, 0, 0));
    });
    steps(10);
    // Torque (0.5,0,0) x (0,1,0) = (0,0,0.5) on inertia 1/6: 3 rad/s^2 about z.
    EXPECT_NEAR(rb.angularVelocity().z, 3 * 10 * kStep, 0.02f);
    EXPECT_GT(toEuler(rb.transform().rotation()).z, 0.5f);
}

TEST_F(RigidBodyTest, GravitySwitchAndWorldGravityOverwrite) {
    RigidBody& rb = body(box("faller", Vec3(0, 100, 0)));
    rb.useGravity = false;
    steps(10);
    // Exact comparison is intended: with gravity off nothing may touch the body, not even by
    // rounding.
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_EQ(rb.transform().position(), Vec3(0, 100, 0));

    rb.useGravity = true;
    steps(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 10 * kStep, 1e-4);

    physics.setGravity(Vec3(0, -20, 0));
    EXPECT_EQ(physics.gravity(), Vec3(0, -20, 0));
    // The body already falls from the earlier gravity, so only the change in speed over the next
    // five steps tells the new value.
    float before = rb.velocity().y;
    steps(5);
    EXPECT_NEAR(rb.velocity().y - before, -20 * 5 * kStep, 1e-4);
}

TEST_F(RigidBodyTest, WorldGravityOverwriteReachesSleepingBodies) {
    ground();
    RigidBody& rb = body(box("crate", Vec3(0, 0.5f, 0)));
    steps(200);
    // Stops the test if the crate is still awake, since an awake body would react to the new
    // gravity anyway and prove nothing about sleeping ones.
    ASSERT_TRUE(rb.isSleeping());
    // Points upwards, so a crate that wakes rises from 0.5, while one left asleep stays where it
    // is.
    physics.setGravity(Vec3(0, 5, 0));
    steps(30);
    EXPECT_GT(rb.transform().position().y, 0.8f);
}

TEST_F(RigidBodyTest, DefaultGravityIsEarthsAndBodiesFallFreely) {
    EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
    RigidBody& rb = body(sphere("ball", Vec3(0, 50, 0)));
    rb.angularDrag = 0;
    // After 50 steps the sum n(n+1)/2 is 1275, where the continuous formula would give 1250. The
    // check is tight enough that the order of updating velocity before position matters.
    steps(50);
    // Semi-implicit Euler: y drops by g * dt^2 * n(n+1)/2.
    EXPECT_NEAR(rb.transform().position().y, 50 - 9.81f * kStep * kStep * 50 * 51 / 2, 1e-3);
}

// A set of frozen axes with the motion that should remain after the impulse.
struct FreezeCase {
    Constraints constraints;
    Vec3 expectedVelocity;  // after an impulse of (1,1,1) at an off-centre point
    bool spins;
    friend void PrintTo(const FreezeCase& c, std::ostream* os) {
        const Constraints& k = c.constraints;
        *os << "frozen " << k.freezePositionX << k.freezePositionY << k.freezePositionZ << " "
            << k.freezeRotationX << k.freezeRotationY << k.freezeRotationZ;
    }
};

class Freezing : public RigidBodyTest, public ::testing::WithParamInterface<FreezeCase> {};

// Checks the freeze in two ways: against an impulse followed by steps, and against a velocity
// written directly and read back without a step.
TEST_P(Freezing, FrozenAxesHoldUnderImpulsesAndVelocityWrites) {
    const FreezeCase& c = GetParam();
    RigidBody& rb = floating("box");
    rb.constraints = c.constraints;
    // The lever arm (0.5, 0.3, 0) crossed with (1, 1, 1) gives (0.3, -0.5, 0.2), so the impulse
    // asks for spin about all three axes and just the rotation freeze can stop it.
    rb.addForceAtPosition(Vec3(1, 1, 1), rb.position() + Vec3(0.5f, 0.3f, 0), ForceMode::Impulse);
    steps(5);
    Vec3 v = rb.velocity();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.expectedVelocity[i], 1e-4) << i;
    EXPECT_EQ(glm::length(rb.angularVelocity()) > 1e-3f, c.spins);
    // An expected value of 0 marks a frozen axis here, so a case must not expect 0 on a free one.
    rb.setVelocity(Vec3(3, 3, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rb.velocity()[i], c.expectedVelocity[i] == 0 ? 0 : 3, 1e-5);
}

// The six flags are position x, y, z and then rotation x, y, z. Freezing position y and z, for
// instance, leaves (1, 0, 0) of the impulse.
INSTANTIATE_TEST_SUITE_P(
    Constraints, Freezing,
    ::testing::Values(FreezeCase{Constraints::none(), Vec3(1, 1, 1), true},
                      FreezeCase{{true, false, false, false, false, false}, Vec3(0, 1, 1), true},
                      FreezeCase{{false, true, true, false, false, false}, Vec3(1, 0, 0), true},
                      FreezeCase{Constraints::freezeRotation(), Vec3(1, 1, 1), false},
                      FreezeCase{Constraints::freezeAll(), Vec3(0, 0, 0), false}));

TEST_F(RigidBodyTest, RemovingConstraintsLetsTheBodyMoveAgain) {
    ground();
    RigidBody& rb = body(box("turret", Vec3(0, 2, 0)));
    rb.constraints = Constraints::freezeAll();
    // Held still at y = 2 for a while first, so the body has to start falling again from rest once
    // the constraints go. A unit box lands with its centre at 0.5.
    steps(20);
    EXPECT_NEAR(rb.transform().position().y, 2, 1e-5);
    rb.constraints = Constraints::none();
    steps(60);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidBodyTest, KinematicBodyIgnoresGravityAndForcesAndFollowsItsTransform) {
    RigidBody& rb = body(box("platform", Vec3(0, 5, 0)));
    rb.isKinematic = true;
    rb.addForce(Vec3(100, 0, 0), ForceMode::VelocityChange);
    steps(10);
    EXPECT_EQ(rb.transform().position(), Vec3(0, 5, 0));
    // Writing the transform is how a kinematic body is driven. It moves 1 unit within one step, so
    // its reported velocity is 1 / kStep, while the force given earlier leaves no trace.
    rb.transform().setPosition(Vec3(1, 5, 0));
    steps(1);
    EXPECT_NEAR(rb.position().x, 1, 1e-6);
    EXPECT_NEAR(rb.velocity().x, 1 / kStep, 1e-2) << "the motion of one step";
}

TEST_F(RigidBodyTest, KinematicBodyPushesDynamicBodies) {
    RigidBody& pusher = body(box("pusher", Vec3(-2, 10, 0)));
    pusher.isKinematic = true;
    RigidBody& ball = body(sphere("ball", Vec3(0, 10, 0)));
    ball.useGravity = false;
    // Forty moves of 0.05 carry the pusher 2 units, from x = -2 to 0, where the ball started.
    // Small moves let contact build up instead of jumping into the ball.
    for (int i = 0; i < 40; ++i) {
        pusher.transform().translate(Vec3(0.05f, 0, 0), Space::World);
        steps(1);
    }
    EXPECT_GT(ball.velocity().x, 1.0f);
    EXPECT_GT(ball.transform().position().x, pusher.transform().position().x + 0.9f);
    EXPECT_NEAR(pusher.transform().position().x, 0, 1e-4) << "the push does not move it back";
}

TEST_F(RigidBodyTest, MovePositionCarriesKinematicBodyAndItsTransformThere) {
    RigidBody& rb = body(box("lift", Vec3(0, 0, 0)));
    rb.isKinematic = true;
    rb.movePosition(Vec3(0, 2, 0));
    rb.moveRotation(angleAxis(90, axis::up));
    // The requested pose waits for the step; applying it at once would break this check.
    EXPECT_EQ(rb.transform().position(), Vec3(0)) << "only at the next step";
    steps(1);
    EXPECT_NEAR(rb.transform().position().y, 2, 1e-6);
    EXPECT_NEAR(rb.position().y, 2, 1e-6);
    EXPECT_NEAR(angleBetween(rb.transform().forward(), axis::right), 0, 0.1f);
    // The target must not be applied again or undone by later steps.
    steps(3);
    EXPECT_NEAR(rb.transform().position().y, 2, 1e-6) << "it stays";
}

TEST_F(RigidBodyTest, SwitchingKinematicOffHandsTheBodyToGravity) {
    RigidBody& rb = body(box("bone", Vec3(0, 5, 0)));
    rb.isKinematic = true;
    // Steps while kinematic first, so the switch happens on a body already in the simulation.
    steps(5);
    rb.isKinematic = false;
    steps(10);
    EXPECT_LT(rb.transform().position().y, 4.9f);
}

TEST_F(RigidBodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    RigidBody& rb = body(sphere("ball", Vec3(0, 50, 0)));
    rb.setVelocity(Vec3(1, 0, 0));
    steps(10);
    // Taken before the teleport, as the step afterwards is predicted from this velocity and the
    // new position together.
    Vec3 v = rb.velocity();
    rb.transform().setPosition(Vec3(30, 80, 0));
    EXPECT_EQ(rb.transform().position(), Vec3(30, 80, 0));
    steps(1);
    Vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 30 + v.x * kStep, 1e-4);
    // The step adds gravity to the velocity first and then moves by the result, starting from 80
    // and not from the old height.
    EXPECT_NEAR(p.y, 80 + (v.y - 9.81f * kStep) * kStep, 1e-4);
    EXPECT_NEAR(rb.velocity().x, v.x, 1e-5);
}

TEST_F(RigidBodyTest, TeleportingWakesASleepingBody) {
    ground();
    RigidBody& rb = body(box("crate", Vec3(0, 0.5f, 0)));
    steps(200);
    ASSERT_TRUE(rb.isSleeping());
    // Lifts the crate clear of the ground. If the teleport left it asleep it would hang at y = 3.
    rb.transform().setPosition(Vec3(0, 3, 0));
    steps(10);
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_LT(rb.transform().position().y, 3);
}

TEST_F(RigidBodyTest, TransformsFollowBodiesAfterEachStep) {
    ground();
    RigidBody& rb = body(box("crate", Vec3(0, 3, 0)));
    rb.setAngularVelocity(Vec3(0, 1, 0));
    steps(5);
    EXPECT_EQ(rb.transform().position(), rb.position());
    // The dot product is squared because q and -q describe the same rotation; a sign flip between
    // the two must not count as a difference.
    EXPECT_NEAR(glm::dot(rb.transform().rotation(), rb.rotation()) *
                    glm::dot(rb.transform().rotation(), rb.rotation()),
                1, 1e-6);
    steps(100);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
}

TEST_F(RigidBodyTest, ChildBodyTransformFollowsThroughItsParent) {
    SceneObject& parent = place("parent", Vec3(10, 0, 0));
    // With a moved and turned parent, local and world poses differ. Writing the body's world pose
    // straight into the local one would shift x, which the test rules out.
    parent.transform().setRotation(angleAxis(90, axis::up));
    BoxCollider& c = box("child", Vec3(0, 20, 0), Vec3(1), &parent);
    RigidBody& rb = body(c);
    Vec3 start = c.transform().position();
    steps(10);
    Vec3 now = c.transform().position();
    EXPECT_NEAR(now.x, start.x, 1e-4);
    EXPECT_LT(now.y, start.y - 0.1f);
    EXPECT_NEAR(rb.position().y, now.y, 1e-4);
}

TEST_F(RigidBodyTest, CentreOfMassDefaultsToTheCollidersVolumeCentre) {
    SceneObject& o = place("ship", Vec3(0, 10, 0));
    o.addComponent<BoxCollider>().center = Vec3(0, 1, 0);
    auto& heavy = o.addComponent<BoxCollider>();
    heavy.center = Vec3(3, 1, 0);
    heavy.size = Vec3(2, 1, 1);  // twice the volume
    RigidBody& rb = o.addComponent<RigidBody>();
    // Volumes 1 and 2 at x = 0 and 3 give (0 * 1 + 3 * 2) / 3 = 2. Both centres have y = 1, which
    // becomes 11 in the world with the ship at height 10.
    EXPECT_NEAR(rb.centerOfMass().x, 2, 1e-5);
    EXPECT_NEAR(rb.centerOfMass().y, 1, 1e-5);
    EXPECT_NEAR(rb.worldCenterOfMass().y, 11, 1e-5);
}

TEST_F(RigidBodyTest, CentreOfMassSetAsAWorldPointOrLocally) {
    RigidBody& rb = floating("hull", Vec3(5, 0, 0));
    rb.transform().setRotation(angleAxis(90, axis::up));
    rb.setWorldCenterOfMass(Vec3(5, -1, 1));
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(5, -1, 1)), 0, 1e-5);
    // The world offset from the hull is (0, -1, 1). Undoing the quarter turn about y takes world
    // +z to local -x, hence (-1, -1, 0).
    EXPECT_NEAR(glm::length(rb.centerOfMass() - Vec3(-1, -1, 0)), 0, 1e-5);
    steps(1);
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(5, -1, 1)), 0, 1e-5);
    EXPECT_NEAR(glm::length(rb.transform().position() - Vec3(5, 0, 0)), 0, 1e-5)
        << "moving the centre moves nothing";
    rb.resetCenterOfMass();
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(5, 0, 0)), 0, 1e-5);
}

TEST_F(RigidBodyTest, BodyTurnsAboutItsCentreOfMass) {
    RigidBody& rb = floating("bar");
    rb.maxAngularVelocity = 100;
    rb.setCenterOfMass(Vec3(2, 0, 0));
    rb.setAngularVelocity(Vec3(0, 1, 0));
    Vec3 com = rb.worldCenterOfMass();
    steps(30);
    // The centre of mass must stay put while the transform's origin circles it at a distance of 2.
    // The last check makes sure that the origin did move, so that a body standing still cannot
    // pass.
    EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - com), 0, 1e-4);
    EXPECT_NEAR(glm::distance(rb.transform().position(), com), 2, 1e-4);
    EXPECT_GT(glm::distance(rb.transform().position(), Vec3(0, 10, 0)), 0.5f);
}

TEST_F(RigidBodyTest, OffsetCentreOfMassTopplesATallBox) {
    ground();
    RigidBody& stays = body(box("stays", Vec3(-5, 1, 0), Vec3(1, 2, 1)));
    RigidBody& topples = body(box("topples", Vec3(5, 1, 0), Vec3(1, 2, 1)));
    // The base reaches 0.5 to each side, so a centre of mass 2 to the side lies outside it and
    // gravity tips the box over. The other box is the same but for this and must stay upright.
    topples.setWorldCenterOfMass(topples.position() + Vec3(2, 0, 0));
    steps(150);
    EXPECT_LT(angleBetween(stays.transform().up(), axis::up), 1);
    EXPECT_GT(angleBetween(topples.transform().up(), axis::up), 30);
}

TEST_F(RigidBodyTest, SleepAndWake) {
    RigidBody& rb = floating("box");
    rb.setVelocity(Vec3(1, 0, 0));
    rb.sleep();
    EXPECT_TRUE(rb.isSleeping());
    // Going to sleep drops the velocity, so waking alone would not move the body; the test sets a
    // velocity again after wakeUp.
    EXPECT_EQ(rb.velocity(), Vec3(0));
    steps(3);
    EXPECT_EQ(rb.transform().position(), Vec3(0, 10, 0));
    rb.wakeUp();
    rb.setVelocity(Vec3(1, 0, 0));
    steps(3);
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_GT(rb.transform().position().x, 0.05f);
}

TEST_F(RigidBodyTest, NonPositiveMassIsReportedAndTreatedAsTiny) {
    RigidBody& rb = floating("weightless", Vec3(0, 10, 0), 0);
    steps(1);
    EXPECT_TRUE(world.log().contains("RigidBody weightless: mass must be above 0"));
    // The impulse of 1e-7 gives a speed of 1, which pins the substitute mass at 1e-7.
    rb.addForce(Vec3(1e-7f, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-3);
}

TEST_F(RigidBodyTest, DisablingTheBodyRemovesItFromTheSimulation) {
    RigidBody& rb = body(box("crate", Vec3(0, 10, 0)));
    steps(5);
    const Vec3 falling = rb.velocity();
    rb.setEnabled(false);
    Vec3 p = rb.transform().position();
    steps(5);
    EXPECT_EQ(rb.transform().position(), p);
    // Out of the simulation it keeps the motion it had, to go on with when enabled again.
    EXPECT_EQ(rb.velocity(), falling);
    rb.setEnabled(true);
    steps(5);
    EXPECT_LT(rb.transform().position().y, p.y);
}

// A world with no physics service, for bodies that exist before one is added.
class NoPhysics : public test::TestWorld {};

TEST_F(NoPhysics, BodyWithoutAPhysicsWorldKeepsItsValues) {
    auto& rb = make<RigidBody>("loose");
    rb.setVelocity(Vec3(1, 2, 3));
    // With no simulation to act on, the change is dropped: the velocity keeps the value set
    // directly, and the transform does not move in the steps below.
    rb.addForce(Vec3(5, 0, 0), ForceMode::VelocityChange);
    step(5);
    EXPECT_EQ(rb.velocity(), Vec3(1, 2, 3));
    EXPECT_EQ(rb.transform().position(), Vec3(0));
}

TEST_F(NoPhysics, AddingThePhysicsWorldLaterTakesInEnabledComponents) {
    auto& c = make<BoxCollider>("crate");
    RigidBody& rb = c.object().addComponent<RigidBody>();
    // The crate and its body are already enabled when the service arrives, so it has to pick up
    // existing components and link the collider to its body.
    world.addService(std::make_unique<PhysicsWorld>());
    world.frames(10, kStep);
    EXPECT_LT(rb.transform().position().y, -0.1f);
    EXPECT_EQ(c.attachedRigidbody(), &rb);
}

TEST_F(NoPhysics, ReplacingThePhysicsWorldCarriesTheBodiesOver) {
    world.addService(std::make_unique<PhysicsWorld>());
    auto& c = make<BoxCollider>("crate");
    RigidBody& rb = c.object().addComponent<RigidBody>();
    world.frames(5, kStep);
    // Recorded just before the swap; a lower height afterwards shows that the second world really
    // simulates the body.
    float y = rb.transform().position().y;
    auto& second = world.addService(std::make_unique<PhysicsWorld>());
    world.frames(5, kStep);
    EXPECT_LT(rb.transform().position().y, y);
    EXPECT_EQ(c.attachedRigidbody(), &rb);
    // Asks the new world directly, so the collider as well as the body must have been carried
    // over.
    EXPECT_TRUE(second.raycast(Vec3(0, 10, 0), -axis::up, 20).has_value());
}

}  // namespace
}  // namespace iw
