/*
 * Forwards physics calls to the Bullet backend held in impl, after doing the small part that
 * belongs on this side: handing over components that were enabled before the service was attached,
 * and turning origin, direction and distance into a ray. The raycastAll and overlapSphere
 * overloads that return a list wrap the ones that fill the caller's list, so both forms give the
 * same results.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_backend.h"
#include "engine/physics/character_joint.h"

namespace iw {

using physics::Backend;
using physics::Ray;

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Backend>()) {}

// Defaulted here, where the backend header is included, because unique_ptr needs the complete type
// to delete it and the class header only forward declares Backend.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::attached() {
    impl->setHost(world());
    // Components enabled before this service came are taken in now.
    auto adopt = [](auto* c) {
        // A null pointer means the cast below did not match; a component whose physics pointer is
        // set is skipped, so it is not joined a second time.
        if (c && !c->physics) Backend::join(*c);
    };
    world().scene().visit(
        [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (!c->isActiveAndEnabled()) continue;
                adopt(dynamic_cast<RigidBody*>(c.get()));
                adopt(dynamic_cast<Collider*>(c.get()));
                adopt(dynamic_cast<CharacterJoint*>(c.get()));
            }
        },
        false);
}

Vec3 PhysicsWorld::gravity() const { return impl->gravity(); }

void PhysicsWorld::setGravity(Vec3 g) { impl->setGravity(g); }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    impl->setLayerCollision(a, b, collide);
}

bool PhysicsWorld::layersCollide(int a, int b) const { return impl->layersCollide(a, b); }

void PhysicsWorld::simulate(float step) { impl->step(step); }

void PhysicsWorld::sceneUnloading(Scene&) { impl->dropPairs(); }

void PhysicsWorld::syncTransforms() { impl->syncScene(); }

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask mask, bool includeTriggers) {
    std::optional<Ray> ray = Ray::make(origin, direction, maxDistance);
    // When no ray can be made from the arguments, the caller sees an ordinary miss.
    if (!ray) return std::nullopt;
    return impl->raycast(*ray, {mask, includeTriggers});
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, bool includeTriggers) {
    std::vector<RaycastHit> hits;
    raycastAll(origin, direction, hits, maxDistance, mask, includeTriggers);
    return hits;
}

void PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                              float maxDistance, LayerMask mask, bool includeTriggers) {
    // Cleared before the ray is made, so a failed Ray::make leaves an empty list and not the hits
    // of the caller's previous query.
    hits.clear();
    if (std::optional<Ray> ray = Ray::make(origin, direction, maxDistance))
        impl->raycastAll(*ray, {mask, includeTriggers}, hits);
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   bool includeTriggers) {
    std::vector<Collider*> found;
    overlapSphere(center, radius, found, mask, includeTriggers);
    return found;
}

void PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& found,
                                 LayerMask mask, bool includeTriggers) {
    impl->overlapSphere(center, radius, {mask, includeTriggers}, found);
}

}  // namespace iw
