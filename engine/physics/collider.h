// Colliders: the shapes a scene object collides with. A collider joins the rigid body on its
// own object or on its nearest parent (solid ones make up the body's shape and mass; triggers
// and meshes ride along); without one it is static. Each sits on its object's layer. A
// trigger collider only reports what enters, stays in and leaves it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace iw {

class RigidBody;
class PhysicsWorld;
namespace physics {
class Backend;
struct ColliderEntry;
}  // namespace physics

enum class CapsuleAxis { X, Y, Z };

template <>
struct EnumNames<CapsuleAxis> {
    static constexpr const char* names[] = {"X", "Y", "Z"};
};

// The shape a collider asks for, in its object's local space before the object's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vec3 center{0};
    Vec3 size{1};         // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, end to end
    CapsuleAxis direction = CapsuleAxis::Y;
    const std::vector<Vec3>* vertices = nullptr;  // mesh
    const std::vector<int>* indices = nullptr;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    uint64_t meshVersion = 0;

    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    static constexpr const char* typeName = "Collider";
    static void describe(TypeBuilder& t);

    bool isTrigger = false;

    // The body this collider moves with, or none for a static collider.
    RigidBody* attachedRigidbody() const;
    virtual ColliderShape shape() const = 0;

    void onEnable() override;
    void onDisable() override;

private:
    friend class physics::Backend;
    friend class PhysicsWorld;
    // Whether shape() would equal a shape this collider gave before; checked every step, so
    // the primitive colliders compare their own fields only.
    virtual bool hasShape(const ColliderShape& built) const { return shape() == built; }

    PhysicsWorld* physics = nullptr;
    physics::ColliderEntry* entry = nullptr;
};

class BoxCollider : public Collider {
public:
    static constexpr const char* typeName = "BoxCollider";
    static void describe(TypeBuilder& t);

    Vec3 center{0};
    Vec3 size{1};

    ColliderShape shape() const override;

private:
    bool hasShape(const ColliderShape& built) const override;
};

class SphereCollider : public Collider {
public:
    static constexpr const char* typeName = "SphereCollider";
    static void describe(TypeBuilder& t);

    Vec3 center{0};
    float radius = 0.5f;

    ColliderShape shape() const override;

private:
    bool hasShape(const ColliderShape& built) const override;
};

class CapsuleCollider : public Collider {
public:
    static constexpr const char* typeName = "CapsuleCollider";
    static void describe(TypeBuilder& t);

    Vec3 center{0};
    float radius = 0.5f;
    float height = 2;  // end to end, caps included
    CapsuleAxis direction = CapsuleAxis::Y;

    ColliderShape shape() const override;

private:
    bool hasShape(const ColliderShape& built) const override;
};

// A fixed triangle surface (level geometry). It never joins a body's mass: under a moving body
// it follows the body as a surface that pushes others.
class MeshCollider : public Collider {
public:
    static constexpr const char* typeName = "MeshCollider";
    static void describe(TypeBuilder& t);

    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle

    // Replaces the surface. Direct edits of the lists are seen when their lengths change.
    void setMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);
    ColliderShape shape() const override;

private:
    uint64_t version = 0;
};

}  // namespace iw
