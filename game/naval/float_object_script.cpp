/*
 * On each physics step turns the body's height into a buoyancy factor, corrects it for vertical
 * speed and pushes against gravity.
 */
#include "game/naval/float_object_script.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <cmath>

void FLoatObjectScript::describe(iw::TypeBuilder& t) {
    t.field("waterLevel", &FLoatObjectScript::waterLevel)
        .field("waterThreshold", &FLoatObjectScript::waterThreshold)
        .field("waterDensity", &FLoatObjectScript::waterDensity)
        .field("downForce", &FLoatObjectScript::downForce);
}

void FLoatObjectScript::onCreate() { objectRigidBody = object().getComponent<iw::RigidBody>(); }

void FLoatObjectScript::onPhysicsStep() {
    // A band of no depth has no meaning; such an object is left to gravity.
    if (waterThreshold <= 0 || !objectRigidBody) return;
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return;
    const iw::Vec3 position = transform().position();
    // With level 0 and threshold 0.2, a height of 0.2 gives 0, the surface gives 1 and -0.2 gives
    // 2; there is no upper cap.
    forceFactor = 1 - (position.y - waterLevel) / waterThreshold;
    if (!(forceFactor > 0)) return;
    const float vy = objectRigidBody->velocity().y;
    // Rising weakens the lift and sinking strengthens it: at factor 1 and 2 units per second
    // upward, 0.75 of gravity is countered.
    const iw::Vec3 force =
        -physics->gravity() * (forceFactor - vy * waterDensity) + iw::Vec3(0, -downForce, 0);
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    floatForce = force;
    objectRigidBody->addForceAtPosition(floatForce, position);
}
