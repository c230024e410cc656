// Keeping Bullet in line with the scene: moved transforms and changed fields go in before a
// step, dynamic bodies' poses come out after it.
#include "engine/physics/bullet_backend.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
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
    if (b.kinematic) {
        syncKinematic(b);
        return;
    }
    Transform& t = *b.transform;
    if (b.movePosSet || b.moveRotSet) {
        t.setPositionAndRotation(b.movePosSet ? b.movePos : t.position(),
                                 b.moveRotSet ? b.moveRot : t.rotation());
        b.movePosSet = b.moveRotSet = false;
    }
    uint64_t version = t.poseVersion();
    if (version == b.poseSeen) return;
    b.poseSeen = version;
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (p == b.seenPos && q == b.seenRot) return;
    b.seenPos = p;
    b.seenRot = q;
    btRigidBody& r = *b.body;
    btTransform comPose = shifted(toBt(p, q), toBt(b.com));
    r.setWorldTransform(comPose);
    r.setInterpolationWorldTransform(comPose);
    r.activate(true);
    world->updateSingleAabb(&r);
    placeFollowers(b);
}

// A kinematic body moves toward a pending move, or else toward its transform.
void Backend::syncKinematic(BodyEntry& b) {
    Transform& t = *b.transform;
    bool moving = b.movePosSet || b.moveRotSet;
    uint64_t version = t.poseVersion();
    if (!moving && version == b.poseSeen) return;
    if (!moving) b.poseSeen = version;
    Vec3 p = b.movePosSet ? b.movePos : t.position();
    Quat q = b.moveRotSet ? b.moveRot : t.rotation();
    if (p == b.seenPos && q == b.seenRot) return;
    b.seenPos = p;
    b.seenRot = q;
    b.motion.pose = shifted(toBt(p, q), toBt(b.com));
    placeFollowers(b);
}

// Only a collider whose object moved (its pose version changed) has its pose looked at;
// its fields are compared every time, as they are written directly.
void Backend::syncCollider(ColliderEntry& e) {
    if (!e.alive || e.needsHome) return;
    Collider& c = *e.component;
    SceneObject& o = *e.object;
    if (c.isTrigger != e.builtTrigger || o.layer != e.layer || !c.hasShape(e.built)) {
        queueHome(e);
        return;
    }
    uint64_t version = o.transform().poseVersion();
    if (version == e.poseSeen) return;
    if (o.parent() != e.parentSeen || o.transform().lossyScale() != e.builtScale) {
        queueHome(e);
        return;
    }
    if (e.owner) {
        if (!followOwner(e)) return;
    } else {
        placeMovedStatic(e);
    }
    e.poseSeen = version;
}

namespace {

// The pose of a collider on its body, taken again from the two world poses, differs from the
// last one by rounding as the body moves; only a real move of the collider counts.
bool samePlace(const btTransform& a, const btTransform& b) {
    constexpr float kSlack = 1e-5f;  // metres, and parts of a unit axis
    if ((a.getOrigin() - b.getOrigin()).length2() > kSlack * kSlack) return false;
    for (int i = 0; i < 3; ++i)
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > kSlack * kSlack) return false;
    return true;
}

}  // namespace

// A collider under a body takes its new place on the body; false while the body waits to be
// rebuilt, so that the collider is looked at again after.
bool Backend::followOwner(ColliderEntry& e) {
    BodyEntry& owner = *e.owner;
    if (e.object == owner.object) return true;
    if (owner.dirty) return false;
    btTransform rel = relativePose(e, owner);
    if (samePlace(rel, e.local)) return true;
    if (e.part) {
        markDirty(owner);
        return false;
    }
    e.local = rel;
    if (owner.body) placeStandalone(e);
    return true;
}

void Backend::placeMovedStatic(ColliderEntry& e) {
    Transform& t = e.object->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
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
    // joins without touching the collider's own object. All colliders live in the host's
    // scene, so its hierarchy version tells when to look.
    if (host) {
        const Scene& scene = host->scene();
        if (&scene == hierarchyScene && scene.hierarchyVersion() == hierarchySeen) return;
        hierarchyScene = &scene;
        hierarchySeen = scene.hierarchyVersion();
    }
    for (auto& c : colliders) {
        if (!c->alive || c->needsHome) continue;
        uint64_t version = c->object->scene().hierarchyVersion();
        if (version == c->hierarchySeen) continue;
        c->hierarchySeen = version;
        if (nearestBody(*c->object) != c->owner) queueHome(*c);
    }
}

// Nothing to do for a body: its fields as applied, no pending move, its transform unmoved.
inline bool Backend::unchanged(const BodyEntry& b) {
    const RigidBody& rb = *b.component;
    return b.body && !b.dirty && !b.movePosSet && !b.moveRotSet && rb.mass == b.mass &&
           rb.isKinematic == b.kinematic && rb.useGravity == b.gravity &&
           rb.comSet == b.comUser && (!rb.comSet || rb.comLocal == b.comRequest) &&
           rb.constraints == b.constraints && b.transform->poseVersion() == b.poseSeen;
}

inline bool Backend::unchanged(const ColliderEntry& e) {
    const Collider& c = *e.component;
    return !e.needsHome && c.isTrigger == e.builtTrigger && e.object->layer == e.layer &&
           e.object->transform().poseVersion() == e.poseSeen && c.hasShape(e.built);
}

namespace {

// Entries, their components, objects and transforms lie apart on the heap, and a scan that
// finds nothing changed spends its time waiting for them. Asking for the lines of entries a
// few places ahead (each step of the chain once the one before has had time to arrive) lets
// those loads overlap.
constexpr size_t kEntryAhead = 16;
constexpr size_t kPartsAhead = 8;
constexpr size_t kTransformAhead = 4;

void prefetch(const void* p) { __builtin_prefetch(p); }

template <class Entry>
const Entry* ahead(const std::vector<std::unique_ptr<Entry>>& list, size_t i, size_t n) {
    return i + n < list.size() ? list[i + n].get() : nullptr;
}

void prefetchBodyScan(const std::vector<std::unique_ptr<BodyEntry>>& bodies, size_t i) {
    if (const BodyEntry* e = ahead(bodies, i, kEntryAhead)) {
        prefetch(e);
        prefetch(&e->comRequest);
    }
    if (const BodyEntry* e = ahead(bodies, i, kPartsAhead)) {
        prefetch(&e->component->mass);
        e->transform->prefetchPose();
    }
}

void prefetchColliderScan(const std::vector<std::unique_ptr<ColliderEntry>>& colliders,
                          size_t i) {
    if (const ColliderEntry* e = ahead(colliders, i, kEntryAhead)) {
        prefetch(e);
        prefetch(&e->built);
    }
    if (const ColliderEntry* e = ahead(colliders, i, kPartsAhead)) {
        prefetch(e->component);  // its type, for the shape check
        prefetch(&e->component->isTrigger);
        prefetch(&e->object->layer);
    }
    if (const ColliderEntry* e = ahead(colliders, i, kTransformAhead))
        e->object->transform().prefetchPose();
}

}  // namespace

void Backend::syncScene() {
    flush();
    for (size_t i = 0; i < bodies.size(); ++i) {
        prefetchBodyScan(bodies, i);
        if (!unchanged(*bodies[i])) syncBody(*bodies[i]);
    }
    rehomeMovedColliders();
    for (size_t i = 0; i < colliders.size(); ++i) {
        prefetchColliderScan(colliders, i);
        if (!unchanged(*colliders[i])) syncCollider(*colliders[i]);
    }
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
            if (b.stepMoving) b.stepLinear = b.stepAngular = kZero;
            b.stepMoving = false;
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
        b.stepMoving = true;
    }
}

void Backend::afterStep() {
    written.clear();
    awakeBodies = 0;
    bool nested = false;
    for (auto& e : bodies) {
        BodyEntry& b = *e;
        if (!b.body) continue;
        btRigidBody& r = *b.body;
        if (b.kinematic) {
            ++awakeBodies;
            b.stepLinear = r.getLinearVelocity();
            b.stepAngular = r.getAngularVelocity();
            b.stepCom = r.getWorldTransform().getOrigin();
            b.stepMoving = true;
            if (b.movePosSet || b.moveRotSet) {
                Transform& t = *b.transform;
                t.setPositionAndRotation(b.seenPos, b.seenRot);
                b.seenPos = t.position();
                b.seenRot = t.rotation();
                b.poseSeen = t.poseVersion();
                b.movePosSet = b.moveRotSet = false;
            }
            continue;
        }
        bool active = r.isActive();
        awakeBodies += active;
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
        Transform& t = *b->transform;
        btTransform pose = b->objectPose();
        t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
        b->seenPos = t.position();
        b->seenRot = t.rotation();
        b->poseSeen = t.poseVersion();
        // Parts on the body's own object moved with it, by this write only.
        for (ColliderEntry* p : b->parts)
            if (p->object == b->object && p->poseSeen) p->poseSeen = b->poseSeen;
        placeFollowers(*b);
    }
}

}  // namespace iw::physics
