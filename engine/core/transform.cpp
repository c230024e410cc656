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

void Transform::setLocalPosition(Vec3 p) {
    if (p == localPos) return;
    localPos = p;
    invalidate();
}

void Transform::setLocalScale(Vec3 s) {
    if (s == localScl) return;
    localScl = s;
    invalidate();
}

void Transform::assignLocalRotation(Quat q) {
    if (q == localRot) return;
    localRot = q;
    invalidate();
}

void Transform::invalidate() {
    if (stale) return;
    stale = true;
    ++version;
    for (SceneObject* k : object().kids) k->transform().invalidate();
}

const Transform& Transform::fresh() const {
    if (!stale) return *this;
    // The same arithmetic as composing the chain from the root on every read, so cached and
    // recomputed poses agree to the bit.
    if (const Transform* p = parent()) {
        p->fresh();
        worldMatrix = p->worldMatrix * localMatrix();
        worldPos = Vec3(p->worldMatrix * Vec4(localPos, 1));
        worldRot = glm::normalize(p->worldRot * localRot);
        worldScale = p->worldScale * localScl;
    } else {
        worldMatrix = localMatrix();
        worldPos = localPos;
        worldRot = localRot;
        worldScale = localScl;
    }
    stale = false;
    inverseStale = true;
    return *this;
}

uint64_t Transform::poseVersion() const { return fresh().version; }

Vec3 Transform::position() const { return fresh().worldPos; }
Quat Transform::rotation() const { return fresh().worldRot; }
Vec3 Transform::lossyScale() const { return fresh().worldScale; }

void Transform::setPosition(Vec3 p) {
    Transform* par = parent();
    setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    Transform* par = parent();
    assignLocalRotation(glm::normalize(par ? glm::inverse(par->rotation()) * q : q));
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPos) * glm::mat4_cast(localRot);
    return glm::scale(m, localScl);
}

Mat4 Transform::localToWorld() const { return fresh().worldMatrix; }

Mat4 Transform::worldToLocal() const {
    fresh();
    if (inverseStale) {
        inverseWorld = glm::inverse(worldMatrix);
        inverseStale = false;
    }
    return inverseWorld;
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(fresh().worldMatrix * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
Vec3 Transform::transformVector(Vec3 v) const { return Vec3(fresh().worldMatrix * Vec4(v, 0)); }

void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = fromEuler(eulerDegrees);
    if (space == Space::Self) {
        assignLocalRotation(glm::normalize(localRot * q));
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotateAround(Vec3 axisDir, float degrees, Space space) {
    Quat q = angleAxis(degrees, axisDir);
    if (space == Space::Self) {
        assignLocalRotation(glm::normalize(localRot * q));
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
