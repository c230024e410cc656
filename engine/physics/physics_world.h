// The physics of a world (a World service, on Bullet): steps the simulation once per physics
// step, keeps bodies and transforms in line, raises trigger and contact hooks, and answers
// ray casts and sphere overlaps.
//
// Each step (simulate): transforms moved in code since the last step move their bodies and
// colliders (a teleport for dynamic bodies, a motion for kinematic ones); the simulation runs
// once; transforms follow the dynamic bodies; then the hooks run on the components of both
// objects of each pair, on the collider's object and, when different, its body's object:
//   onTriggerEnter/Stay/Exit(other collider) for pairs of a trigger and a solid collider in
//     which at least one side has a rigid body (kinematic counts); two triggers never report
//     to each other, so a ship's detection sphere never sets off a shell's or a mine's;
//   onContactBegin/End(Contact) for solid pairs in which at least one body is dynamic.
// Hooks reach live components only (enabled, on an active object). Disabling a collider,
// deactivating or destroying its object ends its pairs at once: the other side gets exit or
// end; the collider's own side gets them too while its object stays active (a disabled
// collider), and not when the object itself goes. Pairs are handled in a fixed order, so a
// run repeats exactly.
//
// A trigger pair begins at the step that starts with the two overlapping; a contact begins as
// the two come within the small contact margin where the simulation starts holding them apart.
// Surfaces have a friction of 0.6 and do not bounce. A body nearly at rest (below 0.1 m/s and
// 0.1 rad/s) for 2 s sleeps until something touches, pushes or moves it.
//
// Queries see the bodies as of the last step (and colliders added since); call
// syncTransforms() first to make them see transforms moved since. A sync costs what moved:
// a transform is looked at only when its pose version changed.
#pragma once

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/service.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace iw {

class CharacterJoint;
class Collider;
class RigidBody;
class SceneObject;
namespace physics {
class Backend;
}

using LayerMask = uint32_t;
constexpr int kIgnoreRaycastLayer = 2;
constexpr LayerMask kAllLayers = ~LayerMask(0);
constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask(1) << kIgnoreRaycastLayer);
constexpr float kFarDistance = 1e5f;  // what an unbounded query reaches, in metres

constexpr LayerMask layerBit(int layer) { return LayerMask(1) << layer; }

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;   // the collider's object
    RigidBody* rigidbody = nullptr;  // the body the collider moves with, if any
};

class PhysicsWorld : public Service {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);  // reaches every body at once
    Vec2 gravity2D() const { return gravity2d; }
    void setGravity2D(Vec2 g) { gravity2d = g; }

    // Which layers collide with which; all of them do by default.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // Nearest hit along the ray within maxDistance on the mask's layers. A ray does not hit
    // a collider it starts inside, nor triggers unless includeTriggers.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kFarDistance,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      bool includeTriggers = false);
    // Every collider the ray hits, nearest first, once each.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction,
                                       float maxDistance = kFarDistance,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       bool includeTriggers = false);
    // Colliders on the mask's layers that overlap the sphere, in the order they were added.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius,
                                         LayerMask mask = kDefaultRaycastLayers,
                                         bool includeTriggers = false);
    // The same two into the caller's list, cleared first: once the list has room for the
    // results these allocate nothing (nor does raycast), so they suit every-frame use.
    void raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                    float maxDistance = kFarDistance, LayerMask mask = kDefaultRaycastLayers,
                    bool includeTriggers = false);
    void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& found,
                       LayerMask mask = kDefaultRaycastLayers, bool includeTriggers = false);

    // Makes bodies and colliders catch up now with transforms moved since the last step.
    void syncTransforms();

    void simulate(float step) override;
    void sceneUnloading(Scene&) override;

protected:
    void attached() override;

private:
    friend class Collider;
    friend class RigidBody;
    friend class CharacterJoint;
    friend class physics::Backend;
    physics::Backend& backend() { return *impl; }

    std::unique_ptr<physics::Backend> impl;
    Vec2 gravity2d{0, -9.81f};
};

}  // namespace iw
