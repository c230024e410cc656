#include "engine/physics/bullet_backend.h"

#include "engine/core/assert.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace iw::physics {

namespace {

constexpr float kFriction = 0.6f;
constexpr float kLinearSleep = 0.1f;   // metres per second
constexpr float kAngularSleep = 0.1f;  // radians per second
constexpr float kMinExtent = 1e-3f;    // metres: smaller shapes are grown to this
constexpr float kMinMass = 1e-7f;
constexpr float kJointSoftness = 1.0f;
constexpr float kJointBias = 0.3f;
constexpr float kJointPointErp = 0.8f;

const btVector3 kZero(0, 0, 0);

// Bullet hands both child shapes of a compound pair here: children of one body may sit on
// different layers, and each pair follows the layer matrix.
bool childShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const ColliderEntry*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderEntry*>(b->getUserPointer());
    if (!ca || !cb) return true;
    return ca->backend->layersCollide(ca->layer, cb->layer);
}

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const Backend& b) : backend(b) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Node* a = Backend::nodeOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Node* b = Backend::nodeOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && backend.pairWanted(*a, *b);
    }

private:
    const Backend& backend;
};

class WakeCallback : public btBroadphaseAabbCallback {
public:
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
            rb->activate(true);
        return true;
    }
};

float volumeOf(const ColliderEntry& e) {
    Vec3 k = glm::abs(e.builtScale);
    const ColliderShape& s = e.built;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 d = glm::abs(s.size * k);
            return d.x * d.y * d.z;
        }
        case ColliderShape::Kind::Sphere: {
            float r = s.radius * std::max({k.x, k.y, k.z});
            return 4.18879f * r * r * r;
        }
        case ColliderShape::Kind::Capsule: {
            int a = int(s.direction);
            float radial = std::max(k[(a + 1) % 3], k[(a + 2) % 3]);
            float r = s.radius * radial;
            float cylinder = std::max(0.0f, s.height * k[a] - 2 * r);
            return 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
        }
        case ColliderShape::Kind::Mesh: return 0;
    }
    return 0;
}

std::unique_ptr<btCollisionShape> primitiveShape(const ColliderShape& s, Vec3 scale) {
    Vec3 k = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 half = glm::max(glm::abs(s.size * k) * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(toBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(box->getMargin(), smallest * 0.5f));
            return box;
        }
        case ColliderShape::Kind::Sphere:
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

// Inertia of the parts about the body's own axes, each part a solid of its volume's share of
// the mass; products of inertia are left out, so Bullet's diagonal tensor holds.
btVector3 partsInertia(const std::vector<ColliderEntry*>& parts, float mass, Vec3 centroid,
                       float totalVolume) {
    btVector3 sum(0, 0, 0);
    for (const ColliderEntry* p : parts) {
        float share = totalVolume > 0 ? volumeOf(*p) / totalVolume : 1.0f / float(parts.size());
        float m = mass * share;
        btVector3 own;
        p->shape->calculateLocalInertia(m, own);
        const btMatrix3x3& r = p->local.getBasis();
        btVector3 d = p->local.getOrigin() - toBt(centroid);
        for (int i = 0; i < 3; ++i) {
            float rotated = 0;
            for (int j = 0; j < 3; ++j) rotated += r[i][j] * r[i][j] * own[j];
            sum[i] += rotated + m * (d.length2() - d[i] * d[i]);
        }
    }
    return sum;
}

}  // namespace

btTransform BodyEntry::objectPose() const {
    const btTransform& t = body->getWorldTransform();
    return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * toBt(com));
}

Backend::Backend() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(toBt(gravityValue));
    // Only what moves needs its bounds refreshed; static colliders moved in code are
    // refreshed where they move.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &childShapesCollide;
    gCompoundCompoundChildShapePairCallback = &childShapesCollide;
    std::fill(std::begin(rows), std::end(rows), kAllLayers);
}

Backend::~Backend() {
    detachAll();
    for (auto& j : joints) dropJoint(*j);
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->inWorld) world->removeCollisionObject(c->bullet.get());
}

void Backend::detachAll() {
    for (auto& b : bodies)
        if (b->alive) {
            b->component->entry = nullptr;
            b->component->physics = nullptr;
        }
    for (auto& c : colliders)
        if (c->alive) {
            c->component->entry = nullptr;
            c->component->physics = nullptr;
        }
    for (auto& j : joints)
        if (j->alive) {
            j->component->entry = nullptr;
            j->component->physics = nullptr;
        }
}

void Backend::logError(const std::string& line) const {
    if (host) host->log().error(line);
}

bool Backend::masksCollide(LayerMask a, LayerMask b) const {
    for (LayerMask m = a; m; m &= m - 1)
        if (rows[std::countr_zero(m)] & b) return true;
    return false;
}

bool Backend::pairWanted(const Node& a, const Node& b) const {
    if (!a.alive || !b.alive) return false;
    if (a.owner && a.owner == b.owner) return false;
    if (!masksCollide(a.layers, b.layers)) return false;
    if (a.trigger || b.trigger) return a.owner || b.owner;
    return a.dynamicBody || b.dynamicBody;
}

ColliderEntry* Backend::colliderAt(const Node* n, int childIndex) {
    if (n->kind == Node::Kind::Collider) return static_cast<ColliderEntry*>(const_cast<Node*>(n));
    auto* b = static_cast<BodyEntry*>(const_cast<Node*>(n));
    if (b->parts.empty()) return nullptr;
    if (!b->compound) return b->parts[0];
    return childIndex >= 0 && size_t(childIndex) < b->parts.size() ? b->parts[childIndex] : nullptr;
}

void Backend::setGravity(Vec3 g) {
    if (g == gravityValue) return;
    gravityValue = g;
    world->setGravity(toBt(g));
    for (auto& b : bodies)
        if (b->alive && b->body) applyGravity(*b);
}

void Backend::setLayerCollision(int a, int b, bool collide) {
    IW_ASSERT(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount, "layer out of range");
    LayerMask before = rows[a];
    rows[a] = collide ? rows[a] | layerBit(b) : rows[a] & ~layerBit(b);
    rows[b] = collide ? rows[b] | layerBit(a) : rows[b] & ~layerBit(a);
    if (rows[a] != before) {
        relayer = true;
        pending = true;
    }
}

// Registration --------------------------------------------------------------------------

bool Backend::add(RigidBody& rb) {
    if (bodyOf.contains(&rb.object())) {
        logError(str("RigidBody ", rb.object().path(),
                     ": the object has a rigid body already; this one is left out"));
        return false;
    }
    auto e = std::make_unique<BodyEntry>(*this);
    e->component = &rb;
    e->object = &rb.object();
    rb.entry = e.get();
    bodyOf[e->object] = e.get();
    markDirty(*e);
    // Colliders below that had no nearer body now join this one.
    for (Collider* c : rb.object().getComponentsInChildren<Collider>())
        if (c->entry) queueHome(*c->entry);
    for (auto& j : joints)
        if (j->alive) j->dirty = pending = true;
    bodies.push_back(std::move(e));
    return true;
}

void Backend::remove(RigidBody& rb) {
    BodyEntry* b = rb.entry;
    rb.entry = nullptr;
    b->alive = false;
    for (JointEntry* j : std::vector<JointEntry*>(b->joints)) {
        dropJoint(*j);
        j->dirty = pending = true;
    }
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    for (ColliderEntry* p : b->parts) queueHome(*p);
    for (ColliderEntry* f : b->followers) queueHome(*f);
    bodyOf.erase(b->object);
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; });
    deadBodies.push_back(std::move(*it));
    bodies.erase(it);
}

bool Backend::add(Collider& c) {
    auto e = std::make_unique<ColliderEntry>(*this);
    e->component = &c;
    e->object = &c.object();
    e->id = nextId++;
    c.entry = e.get();
    queueHome(*e);
    colliders.push_back(std::move(e));
    return true;
}

void Backend::remove(Collider& c) {
    ColliderEntry* e = c.entry;
    c.entry = nullptr;
    std::vector<Event> ended = takePairsOf(*e);
    unhome(*e);
    e->alive = false;
    auto it =
        std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == e; });
    deadColliders.push_back(std::move(*it));
    colliders.erase(it);
    for (Event& ev : ended) deliver(ev, false);
}

bool Backend::add(CharacterJoint& j) {
    auto e = std::make_unique<JointEntry>();
    e->component = &j;
    j.entry = e.get();
    pending = true;
    joints.push_back(std::move(e));
    return true;
}

void Backend::remove(CharacterJoint& j) {
    JointEntry* e = j.entry;
    j.entry = nullptr;
    dropJoint(*e);
    e->alive = false;
    auto it = std::find_if(joints.begin(), joints.end(), [&](auto& p) { return p.get() == e; });
    deadJoints.push_back(std::move(*it));
    joints.erase(it);
}

void Backend::queueHome(ColliderEntry& e) {
    if (e.needsHome) return;
    e.needsHome = true;
    homeQueue.push_back(&e);
    pending = true;
}

void Backend::markDirty(BodyEntry& b) {
    if (b.dirty) return;
    b.dirty = true;
    dirtyBodies.push_back(&b);
    pending = true;
}

// Building ------------------------------------------------------------------------------

void Backend::flush() {
    if (!pending) return;
    pending = false;
    if (relayer) {
        relayer = false;
        for (auto& b : bodies) markDirty(*b);
        for (auto& c : colliders)
            if (c->inWorld) {
                world->removeCollisionObject(c->bullet.get());
                world->addCollisionObject(c->bullet.get());
            }
    }
    // Homing may queue bodies; rebuilding a body never queues colliders.
    for (size_t i = 0; i < homeQueue.size(); ++i) home(*homeQueue[i]);
    homeQueue.clear();
    for (size_t i = 0; i < dirtyBodies.size(); ++i) rebuild(*dirtyBodies[i]);
    dirtyBodies.clear();
    for (auto& j : joints)
        if (j->dirty) rebuildJoint(*j);
    retiredShapes.clear();
}

void Backend::freeGraveyard() {
    deadBodies.clear();
    deadColliders.clear();
    deadJoints.clear();
}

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
    if (&o == b.object) return center;
    Transform& bt = b.object->transform();
    Transform& ct = o.transform();
    return toBt(bt.position(), bt.rotation()).inverse() * toBt(ct.position(), ct.rotation()) *
           center;
}

void Backend::home(ColliderEntry& e) {
    e.needsHome = false;
    if (!e.alive) return;
    Collider& c = *e.component;
    SceneObject& o = c.object();
    unhome(e);
    e.parentSeen = o.parent();
    e.layer = o.layer;
    e.built = c.shape();
    e.builtScale = worldScale(o);
    e.builtTrigger = c.isTrigger;
    buildShape(e);
    BodyEntry* body = nearestBody(o);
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
        if (e.owner->alive) markDirty(*e.owner);
    } else if (e.owner) {
        std::erase(e.owner->followers, &e);
    }
    if (e.inWorld) world->removeCollisionObject(e.bullet.get());
    e.inWorld = false;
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
    e.meshData.reset();
    e.meshVertices.clear();
    e.meshIndices.clear();
    const auto& verts = *s.vertices;
    const auto& idx = *s.indices;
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
    e.seenPos = worldPosition(*e.object);
    e.seenRot = worldRotation(*e.object);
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
    placeStandalone(e);
    world->addCollisionObject(e.bullet.get());
    e.inWorld = true;
    // Triggers stay awake so that they see bodies that sleep; plain static colliders sleep.
    bool awake = e.builtTrigger || e.owner;
    e.bullet->forceActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    wakeAround(*e.bullet, btVector3(1, 1, 1), btVector3(-1, -1, -1));
}

void Backend::wakeAround(const btCollisionObject& o, const btVector3& oldMin,
                         const btVector3& oldMax) {
    btVector3 min, max;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    if (oldMin.x() <= oldMax.x()) {
        min.setMin(oldMin);
        max.setMax(oldMax);
    }
    WakeCallback wake;
    broadphase->aabbTest(min, max, wake);
}

void Backend::rebuild(BodyEntry& b) {
    b.dirty = false;
    if (!b.alive) return;
    RigidBody& rb = *b.component;
    b.seenPos = worldPosition(*b.object);
    b.seenRot = worldRotation(*b.object);
    const btTransform pose = toBt(b.seenPos, b.seenRot);
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;

    std::sort(b.parts.begin(), b.parts.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    LayerMask layers = 0;
    float totalVolume = 0;
    btVector3 weighted(0, 0, 0);
    for (ColliderEntry* p : b.parts) {
        p->local = relativePose(*p, b);
        layers |= layerBit(p->layer);
        float v = volumeOf(*p);
        totalVolume += v;
        weighted += p->local.getOrigin() * v;
    }
    Vec3 centroid{0};
    if (totalVolume > 0) {
        centroid = fromBt(weighted / totalVolume);
    } else if (!b.parts.empty()) {
        for (ColliderEntry* p : b.parts) centroid += fromBt(p->local.getOrigin());
        centroid /= float(b.parts.size());
    }
    Vec3 com = rb.comSet ? rb.comLocal : centroid;
    bool comMoved = b.body && com != b.com;

    float mass = rb.mass;
    if (!(mass > 0)) {
        logError(str("RigidBody ", rb.object().path(), ": mass must be above 0"));
        mass = kMinMass;
    }
    btVector3 inertia =
        b.parts.empty() ? btVector3(1, 1, 1) : partsInertia(b.parts, mass, centroid, totalVolume);

    if (b.ownShape) retiredShapes.push_back(std::move(b.ownShape));
    btCollisionShape* shape = nullptr;
    b.compound = false;
    if (b.parts.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        shape = b.ownShape.get();
    } else if (b.parts.size() == 1 && b.parts[0]->local.getBasis() == btMatrix3x3::getIdentity() &&
               b.parts[0]->local.getOrigin() == toBt(com)) {
        shape = b.parts[0]->shape.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, int(b.parts.size()));
        for (ColliderEntry* p : b.parts)
            compound->addChildShape(shifted(btTransform::getIdentity(), -toBt(com)) * p->local,
                                    p->shape.get());
        shape = compound.get();
        b.ownShape = std::move(compound);
        b.compound = true;
    }

    const btTransform comPose = shifted(pose, toBt(com));
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = comPose;
        info.m_friction = kFriction;
        info.m_linearSleepingThreshold = kLinearSleep;
        info.m_angularSleepingThreshold = kAngularSleep;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setLinearVelocity(toBt(rb.looseVelocity));
        b.body->setAngularVelocity(toBt(rb.looseAngularVelocity));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setWorldTransform(comPose);
        b.body->setInterpolationWorldTransform(comPose);
    }
    btRigidBody& r = *b.body;
    b.com = com;
    b.comUser = rb.comSet;
    b.comRequest = rb.comLocal;
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    int flags = r.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        r.setMassProps(0, kZero);
        r.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.motion.pose = comPose;
        r.setMotionState(&b.motion);
    } else {
        r.setMotionState(nullptr);
        r.setMassProps(mass, inertia);
        r.setCollisionFlags(flags);
    }
    r.updateInertiaTensor();
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    applyConstraints(b);
    b.layers = layers;
    b.owner = &b;
    b.dynamicBody = !b.kinematic;
    world->addRigidBody(&r);
    b.inWorld = true;
    if (b.kinematic) {
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        r.forceActivationState(ACTIVE_TAG);
        r.activate(true);
    }
    b.wasActive = true;
    for (ColliderEntry* f : b.followers) {
        if (!f->inWorld && f->bullet) {
            world->addCollisionObject(f->bullet.get());
            f->inWorld = true;
            f->bullet->forceActivationState(DISABLE_DEACTIVATION);
        }
    }
    placeFollowers(b);
    if (comMoved)
        for (JointEntry* j : b.joints) j->dirty = pending = true;
}

void Backend::applyConstraints(BodyEntry& b) {
    btRigidBody& r = *b.body;
    const Constraints& c = b.component->constraints;
    btVector3 lin(c.freezePositionX ? 0 : 1, c.freezePositionY ? 0 : 1, c.freezePositionZ ? 0 : 1);
    btVector3 ang(c.freezeRotationX ? 0 : 1, c.freezeRotationY ? 0 : 1, c.freezeRotationZ ? 0 : 1);
    r.setLinearFactor(lin);
    r.setAngularFactor(ang);
    r.setLinearVelocity(r.getLinearVelocity() * lin);
    r.setAngularVelocity(r.getAngularVelocity() * ang);
    b.constraints = c;
    applyGravity(b);
}

void Backend::applyGravity(BodyEntry& b) {
    b.gravity = b.component->useGravity;
    bool on = b.gravity && !b.kinematic;
    b.body->setGravity(on ? toBt(gravityValue) : kZero);
    if (on) b.body->activate(true);
}

void Backend::placeFollowers(BodyEntry& b) {
    for (ColliderEntry* f : b.followers)
        if (f->bullet) placeStandalone(*f);
}

void Backend::refresh(BodyEntry& b) {
    syncSettings(b);
    flush();
}

// Joints --------------------------------------------------------------------------------

void Backend::dropJoint(JointEntry& j) {
    if (j.constraint) world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    if (j.a) std::erase(j.a->joints, &j);
    if (j.b) std::erase(j.b->joints, &j);
    j.a = j.b = nullptr;
}

JointSettings Backend::settingsOf(const CharacterJoint& c) {
    return {c.connectedBody.get(), c.anchor,      c.axis,        c.swingAxis,      c.lowTwistLimit,
            c.highTwistLimit,      c.swing1Limit, c.swing2Limit, c.enableCollision};
}

void Backend::rebuildJoint(JointEntry& j) {
    j.dirty = false;
    dropJoint(j);
    if (!j.alive) return;
    CharacterJoint& c = *j.component;
    JointSettings s = settingsOf(c);
    RigidBody* own = c.object().getComponent<RigidBody>();
    BodyEntry* a = own ? own->entry : nullptr;
    BodyEntry* b = s.connected ? s.connected->entry : nullptr;
    if (!a || !a->body || (s.connected && (!b || !b->body)) || a == b) {
        j.applied = s;  // waits for its bodies: re-tried when a body arrives
        return;
    }
    bool sameFrame = j.framesSet && j.applied.connected == s.connected &&
                     j.applied.anchor == s.anchor && j.applied.axis == s.axis &&
                     j.applied.swingAxis == s.swingAxis;
    if (!sameFrame) {
        // The joint frame in the world now, kept in each body's object frame from here on.
        Transform& t = c.transform();
        Vec3 twist = normalizeSafe(t.transformDirection(s.axis));
        if (twist == Vec3(0)) twist = t.right();
        Vec3 swing = t.transformDirection(s.swingAxis);
        swing = normalizeSafe(swing - twist * glm::dot(swing, twist));
        if (swing == Vec3(0)) swing = std::abs(twist.y) < 0.9f ? axis::up : axis::right;
        swing = normalizeSafe(swing - twist * glm::dot(swing, twist));
        Vec3 third = glm::cross(twist, swing);
        btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z,
                          third.z);
        btTransform frame(basis, toBt(t.transformPoint(s.anchor)));
        j.frameA = a->objectPose().inverse() * frame;
        j.frameB = b ? b->objectPose().inverse() * frame : frame;
        j.framesSet = true;
    }
    j.applied = s;
    btTransform inA = shifted(btTransform::getIdentity(), -toBt(a->com)) * j.frameA;
    // Held to the world: Bullet's fixed body stands for it, the frame in world space.
    btRigidBody& other = b ? *b->body : btTypedConstraint::getFixedBody();
    btTransform inB = b ? shifted(btTransform::getIdentity(), -toBt(b->com)) * j.frameB : j.frameB;
    auto cone = std::make_unique<btConeTwistConstraint>(*a->body, other, inA, inB);
    const float toRad = 3.14159265f / 180.0f;
    float twistSpan = std::max(std::abs(s.lowTwist), std::abs(s.highTwist)) * toRad;
    // Bullet's first swing span turns about the frame's third axis, the second about the
    // swing axis.
    cone->setLimit(std::max(s.swing2, 0.0f) * toRad, std::max(s.swing1, 0.0f) * toRad, twistSpan,
                   kJointSoftness, kJointBias);
    // The ball-and-socket part holds firmly; the default lets a swinging limb stretch it.
    for (int axisIndex = 0; axisIndex < 3; ++axisIndex)
        cone->setParam(BT_CONSTRAINT_ERP, kJointPointErp, axisIndex);
    world->addConstraint(cone.get(), !s.collide);
    j.constraint = std::move(cone);
    j.a = a;
    j.b = b;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    a->body->activate(true);
}

// Keeping in line with the scene ---------------------------------------------------------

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

void Backend::step(float dt) {
    flush();
    freeGraveyard();
    syncScene();
    beforeStep(dt);
    world->stepSimulation(dt, 0);
    afterStep();
    trackPairs();
}

}  // namespace iw::physics
