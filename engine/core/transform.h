// The pose of a scene object: local position, rotation and scale relative to its parent, and
// the world pose derived from them. Every object has exactly one, created with it. The world
// pose is cached: a change marks the transform and its subtree stale, and the next read
// recomputes only the stale links between it and its nearest fresh ancestor. The world matrix
// is made only when asked for (or when a child needs it), so a root placed by its world pose
// reads back its position, rotation and version without any matrix work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {

enum class Space { Self, World };

class Transform : public Component {
public:
    static constexpr const char* typeName = "Transform";
    static void describe(TypeBuilder&) {}

    Vec3 localPosition() const { return localPos; }
    Quat localRotation() const { return localRot; }
    Vec3 localScale() const { return localScl; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q) { assignLocalRotation(glm::normalize(q)); }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return toEuler(localRot); }
    void setLocalEulerAngles(Vec3 degrees) { assignLocalRotation(fromEuler(degrees)); }

    Vec3 position() const { return fresh().worldPos; }
    Quat rotation() const { return fresh().worldRot; }
    Vec3 lossyScale() const { return fresh().worldScale; }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    void setForward(Vec3 f) { setRotation(lookRotation(f)); }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const;  // rotation only
    Vec3 inverseTransformDirection(Vec3 d) const;
    Vec3 transformVector(Vec3 v) const;     // rotation and scale

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotateAround(Vec3 axisDir, float degrees, Space space = Space::Self);
    void lookAt(Vec3 target, Vec3 worldUp = axis::up);

    Transform* parent() const;
    // With keepWorldPose the object stays where it is in the world; without, its local pose
    // is kept and it moves with the new parent.
    void setParent(Transform* newParent, bool keepWorldPose = true);
    size_t childCount() const;
    Transform& child(size_t i) const;

    // Changes whenever the world pose or scale of this transform changes: through its own
    // local pose, an ancestor's, or a new parent. Compare it with a value kept from an
    // earlier read to learn whether the transform moved since; it never returns 0.
    uint64_t poseVersion() const { return fresh().version; }
    // Asks the processor for what poseVersion() reads, ahead of a scan over many transforms.
    void prefetchPose() const { __builtin_prefetch(&stale); }

private:
    friend class Scene;

    void assignLocalRotation(Quat q);
    // Marks this transform and its subtree stale; a stale subtree stays stale below.
    void invalidate();
    void invalidateChildren();
    const Transform& fresh() const { return stale ? refresh() : *this; }
    const Transform& refresh() const;
    // The pose with its world matrix made; a child's pose is made from its parent's matrix.
    const Transform& freshMatrix() const;

    Vec3 localPos{0};
    Quat localRot = identity();
    Vec3 localScl{1};

    // The cached world pose, valid while `stale` is false; the matrix while `matrixStale` is
    // false too, its inverse on demand after it.
    mutable Vec3 worldPos{0};
    mutable Quat worldRot = identity();
    mutable Vec3 worldScale{1};
    mutable bool stale = true;
    mutable bool matrixStale = true;
    mutable bool inverseStale = true;
    uint64_t version = 1;
    mutable Mat4 worldMatrix{1};
    mutable Mat4 inverseWorld{1};
};

}  // namespace iw
