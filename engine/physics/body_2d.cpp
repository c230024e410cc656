/*
 * Moves an object by a velocity kept in the component itself, asking the physics service for
 * nothing but gravity.
 */
#include "engine/physics/body_2d.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace iw {

void Body2D::describe(TypeBuilder& t) {
    t.field("velocity", &Body2D::velocity);
    t.field("gravityScale", &Body2D::gravityScale);
}

void Body2D::onPhysicsStep() {
    const float dt = time().delta;
    auto* physics = world().service<PhysicsWorld>();
    Vec2 g = physics ? physics->gravity2D() : Vec2(0, -9.81f);
    // Velocity changes before position: from rest, gravity of -9.81 over 0.1 s gives -0.981 and
    // moves y by -0.0981.
    velocity += g * gravityScale * dt;
    Vec3 p = transform().position();
    transform().setPosition(Vec3(p.x + velocity.x * dt, p.y + velocity.y * dt, p.z));
}

}  // namespace iw
