/*
 * Keeps an object's local pose and derives its world pose lazily. Setters that find a difference
 * mark the subtree stale, and reads go through fresh or freshMatrix, which rebuild from the parent
 * downwards. A fresh transform thus has fresh ancestors, which lets invalidation stop at the first
 * stale node. World-space setters convert into the parent's space and then use the local setters,
 * except for a root, whose two poses coincide.
 */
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
    // Writing an equal value leaves the cache and version alone, so poseVersion reports real
    // changes only.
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

// Several changes between two reads raise the version once, which is enough because poseVersion
// refreshes before it returns.
void Transform::invalidate() {
    if (stale) return;
    stale = true;
    ++version;
    invalidateChildren();
}

void Transform::invalidateChildren() {
    for (SceneObject* k : object().kids) k->transform().invalidate();
}

const Transform& Transform::refresh() const {
    // The same arithmetic as composing the chain from the root on every read, so cached and
    // recomputed poses agree to the bit.
    if (const Transform* p = parent()) {
        // The parent's matrix carries its scale into the position: a parent at (10,0,0) with scale
        // 2 and no rotation puts local (1,0,0) at (12,0,0).
        const Transform& up = p->freshMatrix();
        worldPos = Vec3(up.worldMatrix * Vec4(localPos, 1));
        worldRot = glm::normalize(up.worldRot * localRot);
        // Scales multiply per axis and ignore rotation between the levels.
        worldScale = up.worldScale * localScl;
    } else {
        worldPos = localPos;
        worldRot = localRot;
        worldScale = localScl;
    }
    stale = false;
    matrixStale = true;
    return *this;
}

// The pose must be refreshed first, since refresh is what marks the matrix stale after a change.
const Transform& Transform::freshMatrix() const {
    fresh();
    if (!matrixStale) return *this;
    const Transform* p = parent();
    worldMatrix = p ? p->freshMatrix().worldMatrix * localMatrix() : localMatrix();
    matrixStale = false;
    inverseStale = true;
    return *this;
}

// Undoes the parent's matrix: under an unrotated parent at (10,0,0) with scale 2, world (12,0,0)
// becomes local (1,0,0).
void Transform::setPosition(Vec3 p) {
    Transform* par = parent();
    setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    Transform* par = parent();
    assignLocalRotation(glm::normalize(par ? glm::inverse(par->rotation()) * q : q));
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    if (parent()) {
        setPosition(p);
        setRotation(q);
        return;
    }
    // A root's world pose is its local pose: it stays fresh (physics writes moving bodies back
    // this way every step) and only its matrix waits for a read. Each part is written only
    // when it differs, as setPosition and setRotation do.
    Quat r = glm::normalize(q);
    bool moved = false;
    if (!(p == localPos)) {
        localPos = p;
        moved = true;
    }
    if (!(r == localRot)) {
        localRot = r;
        moved = true;
    }
    if (!moved) return;
    if (stale) return;  // its subtree is stale already, the version moved since it was read
    // The cache is patched by hand instead of calling invalidate, so the version and the children
    // must be dealt with here too.
    ++version;
    worldPos = p;
    worldRot = r;
    matrixStale = true;
    invalidateChildren();
}

// Applies scale, then rotation, then translation: with scale 2, no rotation and position (0,5,0),
// the point (1,0,0) goes to (2,5,0).
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPos) * glm::mat4_cast(localRot);
    return glm::scale(m, localScl);
}

Mat4 Transform::localToWorld() const { return freshMatrix().worldMatrix; }

// The inverse is kept until freshMatrix builds a new matrix, so repeated conversions into local
// space invert once.
Mat4 Transform::worldToLocal() const {
    freshMatrix();
    if (inverseStale) {
        inverseWorld = glm::inverse(worldMatrix);
        inverseStale = false;
    }
    return inverseWorld;
}

Vec3 Transform::transformPoint(Vec3 p) const {
    return Vec3(freshMatrix().worldMatrix * Vec4(p, 1));
}
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }
// The zero fourth component leaves out translation, while scale still applies, unlike in
// transformDirection.
Vec3 Transform::transformVector(Vec3 v) const {
    return Vec3(freshMatrix().worldMatrix * Vec4(v, 0));
}

// In Self space the delta is turned by the world rotation but not scaled, so its length is a world
// distance.
void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

// Multiplying on the right turns about the object's own axes; on the left, about the world's.
void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = fromEuler(eulerDegrees);
    if (space == Space::Self) {
        assignLocalRotation(glm::normalize(localRot * q));
    } else {
        setRotation(q * rotation());
    }
}

// Only the orientation changes; the position stays put, as no pivot point is involved.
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
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < kEpsilon) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    object().setParent(newParent ? &newParent->object() : nullptr, keepWorldPose);
}

}  // namespace iw
