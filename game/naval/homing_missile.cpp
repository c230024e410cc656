/*
 * Moves two kinds of chaser in different ways. HomingMissile is steered in the physics step by
 * setting its body's spin and velocity, and ends at its first contact. missileL moves its
 * transform directly until it is close, then keeps the last direction and leaves the motion to its
 * 2D body.
 */
#include "game/naval/homing_missile.h"

#include "engine/core/world.h"
#include "engine/physics/body_2d.h"
#include "engine/physics/rigid_body.h"

#include <cmath>

void HomingMissile::describe(iw::TypeBuilder& t) {
    t.field("target", &HomingMissile::target)
        .field("speed", &HomingMissile::speed)
        .field("rotateSpeed", &HomingMissile::rotateSpeed);
}

void HomingMissile::onStart() { rb = object().getComponent<iw::RigidBody>(); }

iw::Vec3 HomingMissile::turnToward(iw::Vec3 heading, iw::Vec3 toTarget, float rotateSpeed) {
    const iw::Vec3 d = iw::normalizeSafe(toTarget);
    // The negated cross product is the axis that swings heading onto d, with the sine of the angle
    // between them as its length. For a unit heading and rotateSpeed 200, 90 degrees off gives 200
    // and 30 degrees gives 100; aligned or exactly opposite gives zero.
    return -glm::cross(d, heading) * rotateSpeed;
}

void HomingMissile::onPhysicsStep() {
    if (!rb || spent) return;
    if (target) {
        // It is the axis it flies along that must swing onto the target; swinging its nose
        // (forward) there would leave it flying across the line of sight, circling for ever.
        const iw::Vec3 spin = turnToward(transform().up(), target->position() - rb->position(), rotateSpeed);
        if (std::isfinite(spin.x) && std::isfinite(spin.y) && std::isfinite(spin.z))
            rb->setAngularVelocity(spin);
    }
    // Written on every step, target or not, so speed gained from gravity or contacts does not
    // build up.
    rb->setVelocity(transform().up() * speed);
}

void HomingMissile::onTriggerEnter(iw::Collider&) {
    if (spent) return;
    spent = true;
    iw::destroy(object());
}

void missileL::describe(iw::TypeBuilder& t) {
    t.field("direction", &missileL::direction)
        .field("target", &missileL::target)
        .field("speed", &missileL::speed)
        .field("collided", &missileL::collided)
        .field("closeDistance", &missileL::closeDistance);
}

void missileL::onUpdate() {
    if (!target) return;
    const iw::Vec3 here = transform().position();
    const iw::Vec3 there = target->position();
    const iw::Vec3 gap = there - here;
    // Happens once: the flag latches and the direction is frozen at the gap of this moment.
    if (!collided && glm::dot(gap, gap) < closeDistance * closeDistance) {
        collided = true;
        direction = gap;
    }
    if (!collided) {
        const float step = speed * time().delta;
        const float left = glm::length(gap);
        // Landing on the target when it is within one step prevents overshoot, and also avoids
        // dividing by a zero distance.
        transform().setPosition(left <= step ? there : here + gap / left * step);
        return;
    }
    // Once close it flies on in the plane of its flat body.
    auto* body = object().getComponent<iw::Body2D>();
    const iw::Vec2 flat = iw::Vec2(direction);
    // Normalizing makes the speed independent of the gap's length; a gap purely along z leaves the
    // body still.
    if (body) body->velocity = glm::length(flat) > 0 ? glm::normalize(flat) * speed : iw::Vec2(0);
}
