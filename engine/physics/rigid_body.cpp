/*
 * Connects the component's fields to its Bullet body. Most calls go through ready() first, which
 * refreshes the body; with one they act on Bullet, without one velocities are kept in the loose
 * values, the pose comes from the transform and forces are dropped. Once built, a kinematic body
 * ignores velocity setters, forces, torques and sleep(). movePosition and moveRotation only leave
 * a target in the entry, which the simulation picks up later.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_backend.h"

namespace iw {

using physics::fromBt;
using physics::toBt;

void Constraints::describeRecord(RecordBuilder<Constraints>& r) {
    r.field("freezePositionX", &Constraints::freezePositionX);
    r.field("freezePositionY", &Constraints::freezePositionY);
    r.field("freezePositionZ", &Constraints::freezePositionZ);
    r.field("freezeRotationX", &Constraints::freezeRotationX);
    r.field("freezeRotationY", &Constraints::freezeRotationY);
    r.field("freezeRotationZ", &Constraints::freezeRotationZ);
}

void RigidBody::describe(TypeBuilder& t) {
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("useGravity", &RigidBody::useGravity);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("constraints", &RigidBody::constraints);
    t.field("maxAngularVelocity", &RigidBody::maxAngularVelocity);
    t.method("WakeUp", &RigidBody::wakeUp);
    t.method("Sleep", &RigidBody::sleep);
}

void RigidBody::onEnable() { physics::Backend::join(*this); }

// The body keeps its motion while it is out of the simulation, so an object switched off and
// on again moves on as it did.
void RigidBody::onDisable() {
    // Both are read before leave(), because without an entry velocity() and angularVelocity()
    // return the old loose values instead of the body's motion.
    const Vec3 v = velocity();
    const Vec3 w = angularVelocity();
    physics::Backend::leave(*this);
    looseVelocity = v;
    looseAngularVelocity = w;
}

bool RigidBody::ready() const {
    if (!entry) return false;
    physics->backend().refresh(*entry);
    // Callers dereference entry->body with no test of their own, so both pointers are checked
    // again after the refresh.
    return entry && entry->body;
}

Vec3 RigidBody::velocity() const {
    return ready() ? fromBt(entry->body->getLinearVelocity()) : looseVelocity;
}

void RigidBody::setVelocity(Vec3 v) {
    if (!ready()) {
        looseVelocity = v;
        return;
    }
    btRigidBody& r = *entry->body;
    if (entry->kinematic) return;
    // Bullet's setter does not apply the linear factor, so it is done here to keep locked axes
    // still: (3, 4, 5) with factor (1, 0, 1) becomes (3, 0, 5). Activation lets a sleeping body
    // move with the new velocity.
    r.setLinearVelocity(toBt(v) * r.getLinearFactor());
    r.activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return ready() ? fromBt(entry->body->getAngularVelocity()) : looseAngularVelocity;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (!ready()) {
        looseAngularVelocity = w;
        return;
    }
    btRigidBody& r = *entry->body;
    if (entry->kinematic) return;
    r.setAngularVelocity(toBt(w) * r.getAngularFactor());
    r.activate(true);
}

Vec3 RigidBody::pointVelocity(Vec3 worldPoint) const {
    if (!ready())
        return looseVelocity +
               glm::cross(looseAngularVelocity, worldPoint - transform().position());
    const btRigidBody& r = *entry->body;
    return fromBt(r.getVelocityInLocalPoint(toBt(worldPoint) - r.getCenterOfMassPosition()));
}

Vec3 RigidBody::position() const {
    return ready() ? fromBt(entry->objectPose().getOrigin()) : transform().position();
}

Quat RigidBody::rotation() const {
    return ready() ? fromBt(entry->body->getWorldTransform().getRotation())
                   : transform().rotation();
}

Vec3 RigidBody::centerOfMass() const {
    // An explicitly set centre wins even before the body has taken it over; without a body and
    // without a set centre this gives zero.
    if (comSet || !ready()) return comLocal;
    return entry->com;
}

void RigidBody::setCenterOfMass(Vec3 local) {
    comLocal = local;
    comSet = true;
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (ready() && !comSet) return fromBt(entry->body->getCenterOfMassPosition());
    return position() + rotation() * centerOfMass();
}

void RigidBody::setWorldCenterOfMass(Vec3 world) {
    // Inverts the sum in worldCenterOfMass(): for an unrotated body at (10, 0, 0), the world point
    // (10, 1, 0) is stored as (0, 1, 0).
    setCenterOfMass(glm::inverse(rotation()) * (world - position()));
}

void RigidBody::resetCenterOfMass() {
    comSet = false;
    comLocal = Vec3(0);
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (!ready() || entry->kinematic) return;
    btRigidBody& r = *entry->body;
    r.activate(true);
    switch (mode) {
        case ForceMode::Force: r.applyCentralForce(toBt(force)); break;
        // Dividing by the inverse mass multiplies by the mass, which cancels out again in the
        // step: at 2 kg the inverse is 0.5, so an acceleration of 3 becomes a force of 6.
        case ForceMode::Acceleration: r.applyCentralForce(toBt(force) / r.getInvMass()); break;
        case ForceMode::Impulse: r.applyCentralImpulse(toBt(force)); break;
        case ForceMode::VelocityChange:
            r.setLinearVelocity(r.getLinearVelocity() + toBt(force) * r.getLinearFactor());
            break;
    }
}

void RigidBody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    addForce(rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!ready() || entry->kinematic) return;
    btRigidBody& r = *entry->body;
    r.activate(true);
    btVector3 arm = toBt(worldPoint) - r.getCenterOfMassPosition();
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: r.applyForce(f, arm); break;
        case ForceMode::Acceleration: r.applyForce(f / r.getInvMass(), arm); break;
        case ForceMode::Impulse: r.applyImpulse(f, arm); break;
        // Scaled by mass, the impulse changes the centre's velocity by the given vector on free
        // axes; the spin it adds still depends on the arm and the inertia.
        case ForceMode::VelocityChange: r.applyImpulse(f / r.getInvMass(), arm); break;
    }
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (!ready() || entry->kinematic) return;
    btRigidBody& r = *entry->body;
    r.activate(true);
    btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force: r.applyTorque(t); break;
        case ForceMode::Impulse: r.applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:
            // Changes the spin directly, so inertia plays no part. The whole step's gain is added
            // at once: with a step of 0.02 s, an acceleration of 5 adds 0.1 rad/s.
            r.setAngularVelocity(r.getAngularVelocity() +
                                 t * r.getAngularFactor() * time().physicsStep);
            break;
        case ForceMode::VelocityChange:
            r.setAngularVelocity(r.getAngularVelocity() + t * r.getAngularFactor());
            break;
    }
}

void RigidBody::movePosition(Vec3 p) {
    // With no entry there is no step to wait for, so the transform moves now. Otherwise the target
    // is stored, and a second call before it is used replaces the first.
    if (!entry) {
        transform().setPosition(p);
        return;
    }
    entry->movePos = p;
    entry->movePosSet = true;
}

void RigidBody::moveRotation(Quat q) {
    if (!entry) {
        transform().setRotation(q);
        return;
    }
    entry->moveRot = glm::normalize(q);
    entry->moveRotSet = true;
}

void RigidBody::sleep() {
    if (!ready() || entry->kinematic) return;
    btRigidBody& r = *entry->body;
    // Motion is cleared before the state changes, so a body woken later starts from rest and does
    // not resume its old velocity.
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    if (ready()) entry->body->activate(true);
}

bool RigidBody::isSleeping() const { return ready() && !entry->body->isActive(); }

}  // namespace iw
