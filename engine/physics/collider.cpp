/*
 * Describes each kind of collider to the physics and tells when that description is out of date.
 * Enabling a collider joins it to the backend, which builds from what shape() returns. Fields are
 * plain data and announce no change, so the backend's sync compares them through hasShape() and
 * queues the collider anew when they differ.
 */
#include "engine/physics/collider.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_backend.h"
#include "engine/physics/contact.h"

namespace iw {

SceneObject* Contact::object() const { return collider ? &collider->object() : nullptr; }

void Collider::describe(TypeBuilder& t) { t.field("isTrigger", &Collider::isTrigger); }

RigidBody* Collider::attachedRigidbody() const {
    if (!entry) return nullptr;
    // Which body owns the collider is settled in the flush, so without it a newly added collider
    // would report none.
    physics->backend().flush();
    physics::BodyEntry* b = entry ? entry->owner : nullptr;
    return b && b->alive ? b->component : nullptr;
}

void Collider::onEnable() { physics::Backend::join(*this); }

void Collider::onDisable() { physics::Backend::leave(*this); }

void BoxCollider::describe(TypeBuilder& t) {
    Collider::describe(t);
    t.field("center", &BoxCollider::center);
    t.field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape() const {
    return {.kind = ColliderShape::Kind::Box, .center = center, .size = size};
}

// The other fields of a shape this collider gave are the defaults it always gives.
bool BoxCollider::hasShape(const ColliderShape& built) const {
    // An exact comparison is enough, as an untouched field equals its earlier copy to the bit.
    return built.center == center && built.size == size;
}

void SphereCollider::describe(TypeBuilder& t) {
    Collider::describe(t);
    t.field("center", &SphereCollider::center);
    t.field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape() const {
    return {.kind = ColliderShape::Kind::Sphere, .center = center, .radius = radius};
}

bool SphereCollider::hasShape(const ColliderShape& built) const {
    return built.center == center && built.radius == radius;
}

void CapsuleCollider::describe(TypeBuilder& t) {
    Collider::describe(t);
    t.field("center", &CapsuleCollider::center);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape() const {
    return {.kind = ColliderShape::Kind::Capsule,
            .center = center,
            .radius = radius,
            .height = height,
            .direction = direction};
}

bool CapsuleCollider::hasShape(const ColliderShape& built) const {
    return built.center == center && built.radius == radius && built.height == height &&
           built.direction == direction;
}

void MeshCollider::describe(TypeBuilder& t) {
    Collider::describe(t);
    t.field("vertices", &MeshCollider::vertices);
    t.field("indices", &MeshCollider::indices);
}

// Raising the version marks the mesh as new even if both counts stay the same, as when only vertex
// positions change.
void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    ++version;
}

// The vertices and indices are pointed to, not copied, so the description must not outlive this
// collider. The counts and version are copies and keep the values they had at the call.
ColliderShape MeshCollider::shape() const {
    return {.kind = ColliderShape::Kind::Mesh,
            .vertices = &vertices,
            .indices = &indices,
            .vertexCount = vertices.size(),
            .indexCount = indices.size(),
            .meshVersion = version};
}

}  // namespace iw
