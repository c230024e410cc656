// The pose of a scene object: local position, rotation and scale relative to its parent, and
// the world pose derived from them. Every object has exactly one, created with it.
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
    void setLocalPosition(Vec3 p) { localPos = p; }
    void setLocalRotation(Quat q) { localRot = glm::normalize(q); }
    void setLocalScale(Vec3 s) { localScl = s; }
    Vec3 localEulerAngles() const { return toEuler(localRot); }
    void setLocalEulerAngles(Vec3 degrees) { localRot = fromEuler(degrees); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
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

private:
    Vec3 localPos{0};
    Quat localRot = identity();
    Vec3 localScl{1};
};

}  // namespace iw
