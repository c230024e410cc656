// Keeping Bullet in line with the scene: moved transforms and changed fields go in before a
// step, dynamic bodies' poses come out after it.
#include "engine/physics/bullet_backend.h"

#include "engine/core/scene.h"
#include "engine/physics/character_joint.h"

#include <algorithm>

namespace iw::physics {

void Backend::syncSettings(BodyEntry& b) {
    if (!b.alive) return;
    RigidBody& rb = *b.component;
    if (b.dirty) return;
    if (!b.body || rb.isKinematic != b.kinematic || rb.mass != b.mass || rb.comSet != b.comUser ||
        (rb.comSet && rb.comLocal != b.comRequest)) {
        markDirty(b);
        return;
    }
    if (rb.constraints != b.constraints) {
        applyConstraints(b);
        b.body->activate(true);
    } else if (rb.useGravity != b.gravity) {
        applyGravity(b);
        b.body->activate(true);
    }
}

void Backend::syncBody(BodyEntry& b) {
    syncSettings(b);
    if (b.dirty) return;  // the rebuild takes the transform's pose
    SceneObject& o = *b.object;
    btRigidBody& r = *b.body;
    if (b.kinematic) {
        Vec3 p = b.movePosSet ? b.movePos : worldPosition(o);
        Quat q = b.moveRotSet ? b.moveRot : worldRotation(o);
        if (p == b.seenPos && q == b.seenRot) return;
        b.seenPos = p;
        b.seenRot = q;
        b.motion.pose = shifted(toBt(p, q), toBt(b.com));
        placeFollowers(b);
        return;
    }
    Transform& t = o.transform();
    if (b.movePosSet || b.moveRotSet) {
        t.setPositionAndRotation(b.movePosSet ? b.movePos : t.position(),
                                 b.moveRotSet ? b.moveRot : t.rotation());
        b.movePosSet = b.moveRotSet = false;
    }
    Vec3 p = worldPosition(o);
    Quat q = worldRotation(o);
    if (p == b.seenPos && q == b.seenRot) return;
    b.seenPos = p;
    b.seenRot = q;
    btTransform comPose = shifted(toBt(p, q), toBt(b.com));
    r.setWorldTransform(comPose);
    r.setInterpolationWorldTransform(comPose);
    r.activate(true);
    world->updateSingleAabb(&r);
    placeFollowers(b);
}

void Backend::syncCollider(ColliderEntry& e) {
    if (!e.alive || e.needsHome) return;
    Collider& c = *e.component;
    SceneObject& o = *e.object;
    if (o.parent() != e.parentSeen || c.isTrigger != e.builtTrigger || o.layer != e.layer ||
        worldScale(o) != e.builtScale || c.shape() != e.built) {
        queueHome(e);
        return;
    }
    if (e.owner) {
        if (&o == e.owner->object || e.owner->dirty) return;
        btTransform rel = relativePose(e, *e.owner);
        if (rel == e.local) return;
        if (e.part) {
            markDirty(*e.owner);
        } else {
            e.local = rel;
            if (e.owner->body) placeStandalone(e);
        }
        return;
    }
    Vec3 p = worldPosition(o);
    Quat q = worldRotation(o);
    if (p == e.seenPos && q == e.seenRot) return;
    btVector3 oldMin, oldMax;
    e.bullet->getCollisionShape()->getAabb(e.bullet->getWorldTransform(), oldMin, oldMax);
    e.seenPos = p;
    e.seenRot = q;
    placeStandalone(e);
    wakeAround(*e.bullet, oldMin, oldMax);
}

void Backend::rehomeMovedColliders() {
    // Moving an ancestor under a body (or away from one) changes which body a collider
    // joins without touching the collider's own object.
    for (auto& c : colliders) {
        if (!c->alive || c->needsHome) continue;
        uint64_t version = c->object->scene().hierarchyVersion();
        if (version == c->hierarchySeen) continue;
        c->hierarchySeen = version;
        if (nearestBody(*c->object) != c->owner) queueHome(*c);
    }
}

void Backend::syncScene() {
    flush();
    for (auto& b : bodies) syncBody(*b);
    rehomeMovedColliders();
    for (auto& c : colliders) syncCollider(*c);
    for (auto& j : joints)
        if (j->alive && !(settingsOf(*j->component) == j->applied)) j->dirty = pending = true;
    flush();
}

void Backend::beforeStep(float dt) {
    for (auto& e : bodies) {
        BodyEntry& b = *e;
        if (!b.body || b.kinematic) continue;
        btRigidBody& r = *b.body;
        if (!r.isActive()) {
            b.stepLinear = b.stepAngular = kZero;
            continue;
        }
        const RigidBody& rb = *b.component;
        btVector3 v = r.getLinearVelocity();
        btVector3 w = r.getAngularVelocity();
        if (rb.drag > 0) v /= 1 + rb.drag * dt;
        if (rb.angularDrag > 0) w /= 1 + rb.angularDrag * dt;
        float spin = w.length();
        float cap = std::max(rb.maxAngularVelocity, 0.0f);
        if (spin > cap) w *= cap / spin;
        r.setLinearVelocity(v);
        r.setAngularVelocity(w);
        b.stepLinear = v;
        b.stepAngular = w;
        b.stepCom = r.getWorldTransform().getOrigin();
    }
}

void Backend::afterStep() {
    written.clear();
    bool nested = false;
    for (auto& e : bodies) {
        BodyEntry& b = *e;
        if (!b.body) continue;
        btRigidBody& r = *b.body;
        if (b.kinematic) {
            b.stepLinear = r.getLinearVelocity();
            b.stepAngular = r.getAngularVelocity();
            b.stepCom = r.getWorldTransform().getOrigin();
            if (b.movePosSet || b.moveRotSet) {
                Transform& t = b.component->transform();
                t.setPositionAndRotation(b.seenPos, b.seenRot);
                b.seenPos = t.position();
                b.seenRot = t.rotation();
                b.movePosSet = b.moveRotSet = false;
            }
            continue;
        }
        bool active = r.isActive();
        if (!active && !b.wasActive) continue;
        b.wasActive = active;
        nested = nested || b.object->parent();
        written.push_back(&b);
    }
    // A body under another one is placed after it: placing a parent moves its children.
    if (nested) {
        auto depth = [](const BodyEntry* b) {
            int d = 0;
            for (SceneObject* o = b->object->parent(); o; o = o->parent()) ++d;
            return d;
        };
        std::stable_sort(
            written.begin(), written.end(),
            [&](const BodyEntry* x, const BodyEntry* y) { return depth(x) < depth(y); });
    }
    for (BodyEntry* b : written) {
        Transform& t = b->component->transform();
        btTransform pose = b->objectPose();
        t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
        b->seenPos = t.position();
        b->seenRot = t.rotation();
        placeFollowers(*b);
    }
}

}  // namespace iw::physics
