#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace iw {

Transform* Transform::parent() const {
    SceneObject* p = object().parent();
    return p ? &p->transform() : nullptr;
}

size_t Transform::childCount() const { return object().children().size(); }
Transform& Transform::child(size_t i) const { return object().children().at(i)->transform(); }

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(localPos) : localPos;
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRot) : localRot;
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScl : localScl;
}

void Transform::setPosition(Vec3 p) {
    Transform* par = parent();
    localPos = par ? par->inverseTransformPoint(p) : p;
}

void Transform::setRotation(Quat q) {
    Transform* par = parent();
    localRot = glm::normalize(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPos) * glm::mat4_cast(localRot);
    return glm::scale(m, localScl);
}

Mat4 Transform::localToWorld() const {
    Transform* p = parent();
    return p ? p->localToWorld() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::transformVector(Vec3 v) const { return Vec3(localToWorld() * Vec4(v, 0)); }

void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = fromEuler(eulerDegrees);
    if (space == Space::Self) {
        localRot = glm::normalize(localRot * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotateAround(Vec3 axisDir, float degrees, Space space) {
    Quat q = angleAxis(degrees, axisDir);
    if (space == Space::Self) {
        localRot = glm::normalize(localRot * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < kEpsilon) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    object().setParent(newParent ? &newParent->object() : nullptr, keepWorldPose);
}

}  // namespace iw
