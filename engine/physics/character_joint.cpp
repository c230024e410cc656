/*
 * Lists the joint's fields for the type system and enters or withdraws the joint at the backend as
 * it is enabled or disabled; the constraint itself is made later, in a flush.
 */
#include "engine/physics/character_joint.h"

#include "engine/core/world.h"
#include "engine/physics/bullet_backend.h"
#include "engine/physics/rigid_body.h"

namespace iw {

void CharacterJoint::describe(TypeBuilder& t) {
    t.field("connectedBody", &CharacterJoint::connectedBody);
    t.field("anchor", &CharacterJoint::anchor);
    t.field("axis", &CharacterJoint::axis);
    t.field("swingAxis", &CharacterJoint::swingAxis);
    t.field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    t.field("highTwistLimit", &CharacterJoint::highTwistLimit);
    t.field("swing1Limit", &CharacterJoint::swing1Limit);
    t.field("swing2Limit", &CharacterJoint::swing2Limit);
    t.field("enableCollision", &CharacterJoint::enableCollision);
}

bool CharacterJoint::isConnected() const {
    if (!entry) return false;
    // Makes a pending constraint first, so the answer is right even straight after enabling. The
    // entry is checked again afterwards.
    physics->backend().flush();
    return entry && entry->constraint != nullptr;
}

void CharacterJoint::onEnable() { physics::Backend::join(*this); }

void CharacterJoint::onDisable() { physics::Backend::leave(*this); }

}  // namespace iw
