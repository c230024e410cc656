// Ray casts and sphere overlaps against the Bullet world. Results go into the caller's list or
// the backend's reused one, so a query allocates nothing once the lists have grown.
#include "engine/physics/bullet_backend.h"

#include "engine/core/scene_object.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

namespace iw::physics {

namespace {

// The rigidbody is given only while its entry is alive, so a collider without an owner, or one
// whose body was removed, reports null.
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

// Keeps the nearest hit, or every hit in the given list.
class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(QueryFilter f, const Ray& ray, std::vector<RaycastHit>* all)
        : filter(f), ray(ray), all(all) {}

    // Rejects whole objects before their shapes are tested. A compound that passes may still hold
    // children outside the mask, so addSingleResult asks the filter again for the child that was
    // hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // A compound reports which child was hit in the triangle index.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = filter.collider(r.m_collisionObject, child);
        // Returning the fraction unchanged keeps a refused child from shortening the ray, so
        // colliders behind it are still found.
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // The fraction runs from 0 to 1 along the ray: 0.25 on a ray of length 40 is a distance of
        // 10. Ray::make gives a unit direction, so origin plus direction times distance is the hit
        // point.
        float distance = r.m_hitFraction * ray.length;
        RaycastHit h = hitFor(*c, ray.origin + ray.direction * distance,
                              normalizeSafe(fromBt(n)), distance);
        // When gathering every hit the fraction stays as it was, so Bullet goes on reporting
        // farther ones. m_collisionObject stays unset too, which means hasHit() is no use in this
        // mode; raycastAll reads the list instead.
        if (all) {
            all->push_back(h);
            return m_closestHitFraction;
        }
        // Bullet measures later candidates against this fraction, so lowering it drops whatever
        // lies farther. hasHit() looks at m_collisionObject, which is why raycast needs it set
        // here.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        nearest = h;
        return r.m_hitFraction;
    }

    RaycastHit nearest;

private:
    QueryFilter filter;
    // A reference, so the ray must outlive the callback.
    const Ray& ray;
    std::vector<RaycastHit>* all;
};

// Notes whether the narrowphase found the two shapes overlapping.
class TouchResult : public btManifoldResult {
public:
    using btManifoldResult::btManifoldResult;
    // Does not call the base, so no contact manifold is needed. Depth is a signed distance: -0.01
    // overlaps, 0 just touches and counts, 0.02 is a gap. One touching point is enough, whatever
    // later points say.
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        touched = touched || depth <= 0;
    }
    bool touched = false;
};

// Collects what a probe overlaps among the broadphase's candidates. A compound body is tested
// child by child here: Bullet's own compound test allocates every time.
class OverlapCollector : public btBroadphaseAabbCallback {
public:
    OverlapCollector(QueryFilter f, const btCollisionObject& probe, btCollisionWorld& world,
                     std::vector<ColliderEntry*>& found)
        : filter(f), probe(probe), world(world), found(found) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == &probe || !filter.object(o)) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (!shape->isCompound()) {
            test(*o, *shape, o->getWorldTransform(), -1);
            return true;
        }
        auto* compound = static_cast<const btCompoundShape*>(shape);
        // A child's world pose is the body's pose times the child's own, and its index lets the
        // filter find the collider behind it.
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(*o, *compound->getChildShape(i),
                 o->getWorldTransform() * compound->getChildTransform(i), i);
        return true;
    }

private:
    void test(const btCollisionObject& o, const btCollisionShape& shape, const btTransform& pose,
              int childIndex) {
        ColliderEntry* c = filter.collider(&o, childIndex);
        // Looking in the list before the narrowphase saves a costly test and keeps a collider met
        // through several children from being listed twice.
        if (!c || std::find(found.begin(), found.end(), c) != found.end()) return;
        btCollisionObjectWrapper a(nullptr, probe.getCollisionShape(), &probe,
                                   probe.getWorldTransform(), -1, -1);
        // Pairs the child's shape and pose with the whole body's collision object, so the child is
        // tested as if it stood alone.
        btCollisionObjectWrapper b(nullptr, &shape, &o, pose, -1, childIndex);
        btDispatcher& dispatcher = *world.getDispatcher();
        btCollisionAlgorithm* algorithm =
            dispatcher.findAlgorithm(&a, &b, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return;
        TouchResult result(&a, &b);
        algorithm->processCollision(&a, &b, world.getDispatchInfo(), &result);
        // The algorithm sits in memory owned by the dispatcher, so it is destroyed by hand first
        // and its memory handed back after; a plain delete would be wrong here.
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
        if (result.touched) found.push_back(c);
    }

    QueryFilter filter;
    const btCollisionObject& probe;
    btCollisionWorld& world;
    std::vector<ColliderEntry*>& found;
};

}  // namespace

// The coarse test, on the object's whole set of layer bits: layers 0110 against mask 0100 leave
// 0100, which passes. An object without a node never passes.
bool QueryFilter::object(const btCollisionObject* o) const {
    const Node* n = Backend::nodeOf(o);
    return n && n->alive && (n->layers & mask) && (triggers || !n->trigger);
}

// The fine test, on one collider's own layer. Triggers are not looked at again, so object() has to
// have passed first.
ColliderEntry* QueryFilter::collider(const btCollisionObject* o, int childIndex) const {
    ColliderEntry* c = Backend::colliderAt(Backend::nodeOf(o), childIndex);
    return c && c->alive && (layerBit(c->layer) & mask) ? c : nullptr;
}

// Gives a ray only if it has a direction and a length. Direction (0, 0, 5) becomes (0, 0, 1), so
// maxDistance is in world units however long the vector was. A negative maxDistance clamps to 0
// and gives nothing; an infinite one becomes kFarDistance.
std::optional<Ray> Ray::make(Vec3 origin, Vec3 direction, float maxDistance) {
    Vec3 dir = normalizeSafe(direction);
    float length = std::clamp(maxDistance, 0.0f, kFarDistance);
    if (dir == Vec3(0) || length <= 0) return std::nullopt;
    return Ray{origin, dir, length};
}

// The flush builds what is queued, so a collider added just before the cast can be hit. It does
// not look for moved transforms; syncScene does that.
void Backend::castRay(const Ray& ray, btCollisionWorld::RayResultCallback& cb) {
    flush();
    // The exact ray test: the default one is off by millimetres on round shapes.
    cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world->rayTest(toBt(ray.origin), toBt(ray.origin + ray.direction * ray.length), cb);
}

std::optional<RaycastHit> Backend::raycast(const Ray& ray, QueryFilter filter) {
    RayCallback cb(filter, ray, nullptr);
    castRay(ray, cb);
    if (!cb.hasHit()) return std::nullopt;
    return cb.nearest;
}

void Backend::raycastAll(const Ray& ray, QueryFilter filter, std::vector<RaycastHit>& hits) {
    hits.clear();
    RayCallback cb(filter, ray, &hits);
    castRay(ray, cb);
    // Nearest first, in the order found among equals; an insertion sort needs no buffer.
    for (size_t i = 1; i < hits.size(); ++i)
        for (size_t k = i; k > 0 && hits[k].distance < hits[k - 1].distance; --k)
            std::swap(hits[k], hits[k - 1]);
    // A mesh or a body's parts may be hit more than once: the nearest hit of each counts.
    auto kept = hits.begin();
    // With the list sorted, the first hit on a collider is its nearest: A at 2, B at 3, A at 5
    // leaves A at 2 and B at 3. kept never gets ahead of h, so no unread hit is overwritten.
    for (auto h = hits.begin(); h != hits.end(); ++h)
        if (std::none_of(hits.begin(), kept,
                         [&](const RaycastHit& k) { return k.collider == h->collider; }))
            *kept++ = *h;
    hits.erase(kept, hits.end());
}

void Backend::overlapSphere(Vec3 center, float radius, QueryFilter filter,
                            std::vector<Collider*>& found) {
    flush();
    // A zero or negative radius is raised to a tiny one, so the query then acts as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    btVector3 min, max;
    sphere.getAabb(probe.getWorldTransform(), min, max);
    overlapScratch.clear();
    OverlapCollector collect(filter, probe, *world, overlapScratch);
    // The probe is never added to the world. The broadphase only offers objects whose boxes meet
    // the sphere's box; the collector then tests the real shapes.
    broadphase->aabbTest(min, max, collect);
    // The broadphase's order depends on its tree. Ids rise as colliders are added, so sorting by
    // them gives a repeatable order.
    std::sort(overlapScratch.begin(), overlapScratch.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    found.clear();
    for (ColliderEntry* c : overlapScratch) found.push_back(c->component);
}

}  // namespace iw::physics
