#include "engine/physics/physics_world.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_backend.h"
#include "engine/physics/character_joint.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

namespace iw {

using physics::Backend;
using physics::ColliderEntry;
using physics::fromBt;
using physics::Node;
using physics::toBt;

namespace {

// Which Bullet objects a query looks at: those with a collider on the mask, triggers only
// when asked; each collider (a body's part) is checked again on its own layer.
struct QueryFilter {
    LayerMask mask;
    bool triggers;

    bool object(const btCollisionObject* o) const {
        const Node* n = Backend::nodeOf(o);
        return n && n->alive && (n->layers & mask) && (triggers || !n->trigger);
    }
    ColliderEntry* collider(const btCollisionObject* o, int childIndex) const {
        ColliderEntry* c = Backend::colliderAt(Backend::nodeOf(o), childIndex);
        return c && c->alive && (layerBit(c->layer) & mask) ? c : nullptr;
    }
};

RaycastHit hitFor(ColliderEntry& c, Vec3 point, Vec3 normal, float distance) {
    RaycastHit h;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.collider = c.component;
    h.object = &c.component->object();
    h.rigidbody = c.owner && c.owner->alive ? c.owner->component : nullptr;
    return h;
}

class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(QueryFilter f, Vec3 origin, Vec3 direction, float length, bool all)
        : filter(f), origin(origin), direction(direction), length(length), all(all) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // A compound reports which child was hit in the triangle index.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = filter.collider(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        float distance = r.m_hitFraction * length;
        RaycastHit h =
            hitFor(*c, origin + direction * distance, normalizeSafe(fromBt(n)), distance);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, h);
        return r.m_hitFraction;
    }

    std::vector<RaycastHit> hits;

private:
    QueryFilter filter;
    Vec3 origin, direction;
    float length;
    bool all;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(QueryFilter f, const btCollisionObject& probe) : filter(f), probe(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        bool firstIsProbe = w0->getCollisionObject() == &probe;
        const btCollisionObject* other =
            firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        if (ColliderEntry* c = filter.collider(other, firstIsProbe ? i1 : i0))
            if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }

    std::vector<ColliderEntry*> found;

private:
    QueryFilter filter;
    const btCollisionObject& probe;
};

std::vector<RaycastHit> castRay(Backend& backend, Vec3 origin, Vec3 direction, float maxDistance,
                                QueryFilter filter, bool all) {
    Vec3 dir = normalizeSafe(direction);
    float length = std::clamp(maxDistance, 0.0f, kFarDistance);
    if (dir == Vec3(0) || length <= 0) return {};
    backend.flush();
    RayCallback cb(filter, origin, dir, length, all);
    // The exact ray test: the default one is off by millimetres on round shapes.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    backend.dynamics().rayTest(toBt(origin), toBt(origin + dir * length), cb);
    return std::move(cb.hits);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Backend>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::attached() {
    impl->setHost(world());
    // Components enabled before this service came are taken in now.
    auto adopt = [](auto* c) {
        if (c && !c->physics) Backend::join(*c);
    };
    world().scene().visit(
        [&](SceneObject& o) {
            for (const auto& c : o.components()) {
                if (!c->isActiveAndEnabled()) continue;
                adopt(dynamic_cast<RigidBody*>(c.get()));
                adopt(dynamic_cast<Collider*>(c.get()));
                adopt(dynamic_cast<CharacterJoint*>(c.get()));
            }
        },
        false);
}

Vec3 PhysicsWorld::gravity() const { return impl->gravity(); }

void PhysicsWorld::setGravity(Vec3 g) { impl->setGravity(g); }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    impl->setLayerCollision(a, b, collide);
}

bool PhysicsWorld::layersCollide(int a, int b) const { return impl->layersCollide(a, b); }

void PhysicsWorld::simulate(float step) { impl->step(step); }

void PhysicsWorld::sceneUnloading(Scene&) { impl->dropPairs(); }

void PhysicsWorld::syncTransforms() { impl->syncScene(); }

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask mask, bool includeTriggers) {
    auto hits = castRay(*impl, origin, direction, maxDistance, {mask, includeTriggers}, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, bool includeTriggers) {
    auto hits = castRay(*impl, origin, direction, maxDistance, {mask, includeTriggers}, true);
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    // A mesh or a body's parts may be hit more than once: the nearest hit of each counts.
    std::vector<RaycastHit> once;
    for (const RaycastHit& h : hits)
        if (std::none_of(once.begin(), once.end(),
                         [&](const RaycastHit& o) { return o.collider == h.collider; }))
            once.push_back(h);
    return once;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   bool includeTriggers) {
    impl->flush();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb({mask, includeTriggers}, probe);
    impl->dynamics().contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderEntry* c : cb.found) out.push_back(c->component);
    return out;
}

}  // namespace iw
