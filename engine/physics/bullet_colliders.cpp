// Colliders in Bullet: their shapes, which body they join, and static and riding colliders
// as Bullet objects of their own.
#include "engine/physics/bullet_backend.h"

#include "engine/core/world.h"

#include <algorithm>

namespace iw::physics {

namespace {

// Builds a Bullet shape for each collider and decides how it takes part in the simulation. home
// looks for the nearest body at or above the collider: a solid primitive becomes a part of that
// body, a trigger or mesh becomes a kinematic object riding on it, and without a body the collider
// is a static object. unhome undoes any of these, so home can run again after a change.
constexpr float kMinExtent = 1e-3f;  // metres: smaller shapes are grown to this


class WakeCallback : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
            rb->activate(true);
        return true;
    }
};

std::unique_ptr<btCollisionShape> primitiveShape(const ColliderShape& s, Vec3 scale) {
    Vec3 k = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Half extents with a floor: a size of (1, 0, 1) gives (0.5, 0.001, 0.5).
            Vec3 half = glm::max(glm::abs(s.size * k) * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // The margin is taken out of the half extents, so it must stay below the smallest:
            // 0.02 allows at most 0.01.
            box->setMargin(std::min(box->getMargin(), smallest * 0.5f));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            // Bullet spheres are round, so the largest axis scale wins: radius 0.5 at scale (1, 2,
            // 1) becomes 1.
            return std::make_unique<btSphereShape>(
                std::max(s.radius * std::max({k.x, k.y, k.z}), kMinExtent));
        case ColliderShape::Kind::Capsule: {
            int a = int(s.direction);
            float r = std::max(s.radius * std::max(k[(a + 1) % 3], k[(a + 2) % 3]), kMinExtent);
            float cylinder = std::max(0.0f, s.height * k[a] - 2 * r);
            if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ColliderShape::Kind::Mesh: break;
    }
    return nullptr;
}

}  // namespace

BodyEntry* Backend::nearestBody(SceneObject& o) const {
    for (SceneObject* at = &o; at; at = at->parent()) {
        auto it = bodyOf.find(at);
        if (it != bodyOf.end()) return it->second;
    }
    return nullptr;
}

btTransform Backend::relativePose(ColliderEntry& e, const BodyEntry& b) const {
    btTransform center(btQuaternion::getIdentity(), toBt(e.built.center * e.builtScale));
    SceneObject& o = *e.object;
    // Returning early keeps the rotation exactly the identity, free of rounding, which bodyShape
    // needs to use a lone part's shape directly.
    if (&o == b.object) return center;
    Transform& bt = *b.transform;
    Transform& ct = o.transform();
    return toBt(bt.position(), bt.rotation()).inverse() * toBt(ct.position(), ct.rotation()) *
           center;
}

void Backend::home(ColliderEntry& e) {
    e.needsHome = false;
    if (!e.alive) return;
    Collider& c = *e.component;
    SceneObject& o = c.object();
    // Must run while e.part and e.owner still describe the old home, because they tell which list
    // to leave.
    unhome(e);
    e.parentSeen = o.parent();
    e.poseSeen = 0;  // looked at again at the next sync
    e.layer = o.layer;
    e.built = c.shape();
    e.builtScale = o.transform().lossyScale();
    e.builtTrigger = c.isTrigger;
    buildShape(e);
    BodyEntry* body = nearestBody(o);
    // Bullet's triangle mesh shape is meant for surfaces that forces do not move, so a mesh never
    // becomes part of a body's shape.
    if (body && !c.isTrigger && e.built.kind != ColliderShape::Kind::Mesh) {
        e.part = true;
        e.owner = body;
        body->parts.push_back(&e);
        markDirty(*body);
        return;
    }
    if (body && e.built.kind == ColliderShape::Kind::Mesh && !body->component->isKinematic)
        logError(str("MeshCollider ", o.path(),
                     ": a mesh under a moving body is a fixed surface riding on it"));
    e.owner = body;
    if (body) {
        body->followers.push_back(&e);
        e.local = relativePose(e, *body);
    }
    addStandalone(e);
}

void Backend::unhome(ColliderEntry& e) {
    if (e.part) {
        std::erase(e.owner->parts, &e);
        // Losing a part changes the body's shape, mass split and centroid; losing a follower
        // changes none of these.
        if (e.owner->alive) markDirty(*e.owner);
    } else if (e.owner) {
        std::erase(e.owner->followers, &e);
    }
    if (e.inWorld) world->removeCollisionObject(e.bullet.get());
    e.inWorld = false;
    // keptAwake makes each entry count once. trackPairs skips its work when awakeColliders and
    // awakeBodies are both 0, so the count must stay exact.
    if (e.keptAwake) --awakeColliders;
    e.keptAwake = false;
    e.part = false;
    e.owner = nullptr;
}

void Backend::buildShape(ColliderEntry& e) {
    // A part's old shape may still sit in its body's compound until the body is rebuilt.
    if (e.shape) retiredShapes.push_back(std::move(e.shape));
    const ColliderShape& s = e.built;
    if (s.kind != ColliderShape::Kind::Mesh) {
        e.shape = primitiveShape(s, e.builtScale);
        e.shape->setUserPointer(&e);
        return;
    }
    buildMesh(e);
}

void Backend::buildMesh(ColliderEntry& e) {
    e.meshData.reset();
    e.meshVertices.clear();
    e.meshIndices.clear();
    const auto& verts = *e.built.vertices;
    const auto& idx = *e.built.indices;
    // A bad index would make Bullet read outside the vertices, so an invalid mesh gets an empty
    // shape and the entry still has one to use.
    bool valid = idx.size() >= 3 && idx.size() % 3 == 0 &&
                 std::all_of(idx.begin(), idx.end(),
                             [&](int i) { return i >= 0 && size_t(i) < verts.size(); });
    if (!valid) {
        logError(str("MeshCollider ", e.object->path(),
                     ": needs triangles (three indices each) into its vertices"));
        e.shape = std::make_unique<btEmptyShape>();
        e.shape->setUserPointer(&e);
        return;
    }
    for (Vec3 v : verts) e.meshVertices.insert(e.meshVertices.end(), {v.x, v.y, v.z});
    e.meshIndices = idx;
    // Bullet keeps pointers into meshVertices and meshIndices, so the entry owns copies that must
    // not be resized while the shape is in use. The strides are bytes per triangle and per vertex.
    e.meshData = std::make_unique<btTriangleIndexVertexArray>(
        int(idx.size() / 3), e.meshIndices.data(), int(3 * sizeof(int)), int(verts.size()),
        e.meshVertices.data(), int(3 * sizeof(btScalar)));
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(e.meshData.get(), true);
    mesh->setLocalScaling(toBt(glm::abs(e.builtScale)));
    e.shape = std::move(mesh);
    e.shape->setUserPointer(&e);
}

void Backend::placeStandalone(ColliderEntry& e) {
    btTransform pose;
    if (e.owner) {
        // A kinematic body's new pose sits in its motion state until Bullet reads it during a
        // step, so the body's own transform may lag behind.
        const btTransform comPose =
            e.owner->kinematic ? e.owner->motion.pose : e.owner->body->getWorldTransform();
        pose = shifted(comPose, -toBt(e.owner->com)) * e.local;
    } else {
        pose = toBt(e.seenPos, e.seenRot) *
               btTransform(btQuaternion::getIdentity(), toBt(e.built.center * e.builtScale));
    }
    e.bullet->setWorldTransform(pose);
    e.bullet->setInterpolationWorldTransform(pose);
    if (e.inWorld) world->updateSingleAabb(e.bullet.get());
}

void Backend::addStandalone(ColliderEntry& e) {
    e.seenPos = e.object->transform().position();
    e.seenRot = e.object->transform().rotation();
    if (!e.bullet) {
        e.bullet = std::make_unique<btCollisionObject>();
        e.bullet->setUserPointer(&e);
        e.bullet->setFriction(kFriction);
    }
    e.bullet->setCollisionShape(e.shape.get());
    int flags =
        e.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (e.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.bullet->setCollisionFlags(flags);
    bool empty = e.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
    e.layers = empty ? 0 : layerBit(e.layer);
    e.trigger = e.builtTrigger;
    e.dynamicBody = false;
    // The owner may not be built yet: it places its followers when it is.
    if (e.owner && !e.owner->body) return;
    // Placed before it is added, so its first broadphase box is already in the right spot.
    placeStandalone(e);
    world->addCollisionObject(e.bullet.get());
    e.inWorld = true;
    // Triggers stay awake so that they see bodies that sleep; plain static colliders sleep.
    if (e.builtTrigger || e.owner) {
        keepAwake(e);
    } else {
        e.bullet->forceActivationState(ISLAND_SLEEPING);
    }
    // A minimum above the maximum tells wakeAround that there is no old box. Sleeping bodies
    // nearby are woken because the new collider may touch them.
    wakeAround(*e.bullet, btVector3(1, 1, 1), btVector3(-1, -1, -1));
}

void Backend::keepAwake(ColliderEntry& e) {
    e.bullet->forceActivationState(DISABLE_DEACTIVATION);
    if (!e.keptAwake) ++awakeColliders;
    e.keptAwake = true;
}

void Backend::wakeAround(const btCollisionObject& o, const btVector3& oldMin,
                         const btVector3& oldMax) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    // A given old box is merged with the new one: x from 0 to 1 and from 5 to 6 tests 0 to 6,
    // waking bodies in the gap as well.
    if (oldMin.x() <= oldMax.x()) {
        min.setMin(oldMin);
        max.setMax(oldMax);
    }
    WakeCallback wake;
    broadphase->aabbTest(min, max, wake);
}

}  // namespace iw::physics
