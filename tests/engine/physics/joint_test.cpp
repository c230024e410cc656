/*
 * Ties bodies to each other or to the world with CharacterJoint and checks distances, angles and
 * the connected state as they move. The helper arm makes a small ball with a body, and hangPair
 * hangs one such body below a kinematic one. A joint with no connectedBody holds its object to the
 * world, and a joint added before its body waits for it. The last test covers a second RigidBody
 * on one object.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

class JointTest : public test::PhysicsTest {
protected:
    // A 1 m arm hanging out sideways from a point at the origin.
    RigidBody& arm(const std::string& name, Vec3 at) {
        SphereCollider& s = sphere(name, at, 0.2f);
        return body(s);
    }
    // A kinematic body at height 5 with a second one hung 1 m below it.
    CharacterJoint& hangPair(const std::string& upper, const std::string& lower) {
        RigidBody& top = arm(upper, Vec3(0, 5, 0));
        top.isKinematic = true;
        RigidBody& bottom = arm(lower, Vec3(0, 4, 0));
        auto& joint = bottom.object().addComponent<CharacterJoint>();
        joint.connectedBody = &top;
        // Half a metre above the lower body's centre is height 4.5, midway between the two bodies.
        joint.anchor = Vec3(0, 0.5f, 0);
        return joint;
    }
};

TEST_F(JointTest, BodyJointedToTheWorldSwingsAroundTheAnchor) {
    RigidBody& bob = arm("bob", Vec3(1, 0, 0));
    auto& joint = bob.object().addComponent<CharacterJoint>();
    joint.anchor = Vec3(-1, 0, 0);  // the origin, in the bob's local space
    // Limits this wide leave the rotation free, so the anchor alone shapes the path.
    joint.swing1Limit = joint.swing2Limit = 180;
    joint.lowTwistLimit = joint.highTwistLimit = 180;
    float lowest = 0;
    for (int i = 0; i < 50; ++i) {
        steps(1);
        EXPECT_NEAR(glm::length(bob.transform().position()), 1, 0.02f) << "step " << i;
        // The bob swings through its lowest point, so the minimum is kept along the way; the
        // height after the last step could be anything on the arc.
        lowest = std::min(lowest, bob.transform().position().y);
    }
    EXPECT_TRUE(joint.isConnected());
    EXPECT_LT(lowest, -0.9f) << "it swung down";
}

TEST_F(JointTest, ConnectedBodiesHangTogether) {
    CharacterJoint& joint = hangPair("top", "bottom");
    RigidBody& top = *joint.connectedBody;
    RigidBody& bottom = *joint.object().getComponent<RigidBody>();
    bottom.setVelocity(Vec3(2, 0, 0));
    steps(100);
    EXPECT_NEAR(glm::distance(top.transform().position(), bottom.transform().position()), 1, 0.03f);
    EXPECT_TRUE(joint.isConnected());
    // The upper body is kinematic and jumps 3 m sideways. The joint has to pull the lower one
    // after it, and 150 steps give the swing time to calm down.
    top.transform().setPosition(Vec3(3, 5, 0));
    steps(150);
    EXPECT_NEAR(glm::distance(top.transform().position(), bottom.transform().position()), 1, 0.05f);
}

TEST_F(JointTest, SwingLimitHoldsTheLimb) {
    CharacterJoint& joint = hangPair("hip", "leg");
    RigidBody& leg = *joint.object().getComponent<RigidBody>();
    joint.axis = Vec3(0, -1, 0);  // twist along the leg
    joint.swingAxis = Vec3(1, 0, 0);
    joint.swing1Limit = joint.swing2Limit = 20;
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
        // The push of 10 is slightly more than the leg's weight of about 9.81 at mass 1. Without a
        // limit the leg would settle near 45 degrees, so it is sure to press against the limit of
        // 20.
        leg.addForce(Vec3(10, 0, 0));
        steps(1);
        Vec3 along = leg.transform().rotation() * -axis::up;
        widest = std::max(widest, angleBetween(along, -axis::up));
    }
    // The lower bound shows that the leg did swing out; the upper one allows the limit to give by
    // a few degrees.
    EXPECT_GT(widest, 15);
    EXPECT_LT(widest, 26);
}

TEST_F(JointTest, JointWaitsForItsBodiesAndLetsGoWhenOneGoes) {
    SceneObject& o = place("limb", Vec3(0, 5, 0));
    auto& joint = o.addComponent<CharacterJoint>();
    steps(1);
    EXPECT_FALSE(joint.isConnected()) << "no body yet";
    RigidBody& rb = o.addComponent<RigidBody>();
    o.addComponent<SphereCollider>();
    // In these 0.4 s a free body would drop about 0.8 m, so staying within 0.02 of height 5 shows
    // that the joint holds.
    steps(20);
    EXPECT_TRUE(joint.isConnected());
    EXPECT_NEAR(rb.transform().position().y, 5, 0.02f) << "held to the world";
    joint.setEnabled(false);
    steps(20);
    EXPECT_LT(rb.transform().position().y, 4.5f);
}

TEST_F(JointTest, RagdollChainInAHierarchyFallsTogetherWhenReleased) {
    ground();
    SceneObject& soldier = place("soldier", Vec3(0, 2, 0));
    SceneObject& hip = make("hip", &soldier);
    auto& hipShape = hip.addComponent<CapsuleCollider>();
    hipShape.radius = 0.2f;
    hipShape.height = 0.8f;
    SceneObject& shin = make("shin", &hip);
    shin.transform().setLocalPosition(Vec3(0, -0.8f, 0));
    auto& shinShape = shin.addComponent<CapsuleCollider>();
    shinShape.radius = 0.15f;
    shinShape.height = 0.8f;
    // The child's body comes first, so it is also first in the simulation's lists.
    RigidBody& shinBody = shin.addComponent<RigidBody>();
    RigidBody& hipBody = hip.addComponent<RigidBody>();
    auto& knee = shin.addComponent<CharacterJoint>();
    knee.connectedBody = &hipBody;
    // The shin hangs 0.8 below the hip, so an anchor 0.4 above its centre is halfway between them.
    knee.anchor = Vec3(0, 0.4f, 0);
    // First the limbs are only posed: kinematic bodies with trigger shapes. Both flags are turned
    // back below to release them.
    for (RigidBody* rb : {&hipBody, &shinBody}) rb->isKinematic = true;
    for (Collider* c : std::initializer_list<Collider*>{&hipShape, &shinShape}) c->isTrigger = true;
    steps(10);
    EXPECT_NEAR(shin.transform().position().y, 1.2f, 1e-5) << "kinematic: held by the pose";
    for (RigidBody* rb : {&hipBody, &shinBody}) rb->isKinematic = false;
    for (Collider* c : std::initializer_list<Collider*>{&hipShape, &shinShape})
        c->isTrigger = false;
    // The shin is a child of the hip, so moving the hip's transform carries the shin along. It
    // still has to end each step at the pose of its own body, and the two centres, 0.8 apart at
    // first, must stay together.
    for (int i = 0; i < 150; ++i) {
        steps(1);
        ASSERT_NEAR(glm::distance(shinBody.position(), shin.transform().position()), 0, 1e-4)
            << "the child's transform keeps up with its body, step " << i;
        ASSERT_LT(glm::distance(hip.transform().position(), shin.transform().position()), 0.9f)
            << "step " << i;
    }
    EXPECT_LT(hip.transform().position().y, 1.5f) << "it fell";
}

TEST_F(JointTest, SecondBodyOnAnObjectIsRefused) {
    SceneObject& o = make("double");
    o.addComponent<RigidBody>();
    RigidBody& extra = o.addComponent<RigidBody>();
    EXPECT_TRUE(world.log().contains(
        "RigidBody double: the object has a rigid body already; this one is left out"));
    // The refused component still exists and can be called, but must have no effect on the object.
    extra.setVelocity(Vec3(1, 0, 0));
    steps(1);
    // Only x is checked, as the first body is free to fall under gravity.
    EXPECT_EQ(o.transform().position().x, 0);
}

}  // namespace
}  // namespace iw
