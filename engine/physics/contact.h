// What a contact hook receives: the other collider of a touching pair, where they touch and
// how fast they met. Seen from the receiving side; valid only during the hook call.
#pragma once

#include "engine/core/math.h"

#include <vector>

namespace iw {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0};   // world position, between the two surfaces
    Vec3 normal{0};  // unit, pointing from the other collider toward this one
    // Negative while the surfaces overlap. A contact begins as the two come within the
    // simulation's contact margin (a centimetre or two for small bodies), where it starts to
    // hold them apart, so the first points may still be slightly apart.
    float separation = 0;
};

struct Contact {
    Collider* collider = nullptr;      // the other collider
    Collider* thisCollider = nullptr;  // the receiving side's own collider
    RigidBody* rigidbody = nullptr;    // the other collider's body; empty when it is static
    std::vector<ContactPoint> points;  // empty when the contact ends
    // This side's velocity minus the other's at the first contact point, as the two met
    // (before the step that brought them together resolved the impact).
    Vec3 relativeVelocity{0};

    float relativeSpeed() const { return glm::length(relativeVelocity); }
    SceneObject* object() const;  // the other collider's object
};

}  // namespace iw
