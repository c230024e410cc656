// Character joints as Bullet cone-twist constraints between two bodies, or a body and the
// world.
#include "engine/physics/bullet_backend.h"

#include "engine/physics/character_joint.h"

#include <algorithm>
#include <cmath>

namespace iw::physics {

namespace {

constexpr float kJointSoftness = 1.0f;
constexpr float kJointBias = 0.3f;
constexpr float kJointPointErp = 0.8f;

}  // namespace

void Backend::dropJoint(JointEntry& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
}

JointSettings Backend::settingsOf(const CharacterJoint& c) {
    return {c.connectedBody.get(), c.anchor,      c.axis,        c.swingAxis,      c.lowTwistLimit,
            c.highTwistLimit,      c.swing1Limit, c.swing2Limit, c.enableCollision};
}

void Backend::rebuildJoint(JointEntry& j) {
    j.dirty = false;
    dropJoint(j);
    if (!j.alive) return;
    CharacterJoint& c = *j.component;
    JointSettings s = settingsOf(c);
    RigidBody* own = c.object().getComponent<RigidBody>();
    BodyEntry* a = own ? own->entry : nullptr;
    BodyEntry* b = s.connected ? s.connected->entry : nullptr;
    if (!a || !a->body || (s.connected && (!b || !b->body)) || a == b) {
        j.applied = s;  // waits for its bodies: re-tried when a body arrives
        return;
    }
    bool sameFrame = j.framesSet && j.applied.connected == s.connected &&
                     j.applied.anchor == s.anchor && j.applied.axis == s.axis &&
                     j.applied.swingAxis == s.swingAxis;
    if (!sameFrame) takeFrames(j, s, *a, b);
    j.applied = s;
    addConstraint(j, s, *a, b);
}

// The joint frame in the world now, kept in each body's object frame from here on.
void Backend::takeFrames(JointEntry& j, const JointSettings& s, const BodyEntry& a,
                         const BodyEntry* b) {
    Transform& t = j.component->transform();
    Vec3 twist = normalizeSafe(t.transformDirection(s.axis));
    if (twist == Vec3(0)) twist = t.right();
    Vec3 swing = t.transformDirection(s.swingAxis);
    swing = normalizeSafe(swing - twist * glm::dot(swing, twist));
    if (swing == Vec3(0)) swing = std::abs(twist.y) < 0.9f ? axis::up : axis::right;
    swing = normalizeSafe(swing - twist * glm::dot(swing, twist));
    Vec3 third = glm::cross(twist, swing);
    btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z,
                      third.z);
    btTransform frame(basis, toBt(t.transformPoint(s.anchor)));
    j.frameA = a.objectPose().inverse() * frame;
    j.frameB = b ? b->objectPose().inverse() * frame : frame;
    j.framesSet = true;
}

void Backend::addConstraint(JointEntry& j, const JointSettings& s, BodyEntry& a, BodyEntry* b) {
    btTransform inA = shifted(btTransform::getIdentity(), -toBt(a.com)) * j.frameA;
    // Held to the world: Bullet's fixed body stands for it, the frame in world space.
    btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform inB = b ? shifted(btTransform::getIdentity(), -toBt(b->com)) * j.frameB : j.frameB;
    auto cone = std::make_unique<btConeTwistConstraint>(*a.body, other, inA, inB);
    const float toRad = 3.14159265f / 180.0f;
    float twistSpan = std::max(std::abs(s.lowTwist), std::abs(s.highTwist)) * toRad;
    // Bullet's first swing span turns about the frame's third axis, the second about the
    // swing axis.
    cone->setLimit(std::max(s.swing2, 0.0f) * toRad, std::max(s.swing1, 0.0f) * toRad, twistSpan,
                   kJointSoftness, kJointBias);
    // The ball-and-socket part holds firmly; the default lets a swinging limb stretch it.
    for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        cone->setParam(BT_CONSTRAINT_ERP, kJointPointErp, axisIndex);
    world->addConstraint(cone.get(), !s.collide);
    j.constraint = std::move(cone);
    j.a = &a;
    j.b = b;
    a.joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    a.body->activate(true);
}

}  // namespace iw::physics
