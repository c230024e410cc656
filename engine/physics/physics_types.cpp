/*
 * Adds the physics components to the registry the caller passes in, one template call per concrete
 * type; the abstract Collider is not added itself, only the four shapes derived from it.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/reflection.h"
#include "engine/physics/body_2d.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_call.h"

namespace iw {

void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<RigidBody>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshCollider>();
    registry.add<CharacterJoint>();
    registry.add<Body2D>();
    registry.add<TriggerCall>();
}

}  // namespace iw
