// The Bullet world itself: its parts, the pair filter that applies the layer matrix and the
// trigger rules, world gravity, and the order of one step.
#include "engine/physics/bullet_backend.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <bit>

namespace iw::physics {

namespace {

// Bullet hands both child shapes of a compound pair here: children of one body may sit on
// different layers, and each pair follows the layer matrix.
bool childShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const ColliderEntry*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderEntry*>(b->getUserPointer());
    if (!ca || !cb) return true;
    return ca->backend->layersCollide(ca->layer, cb->layer);
}

// Bullet integrates every body ahead of the solver, asleep or not, and damps each one with two
// powers. Sleeping bodies stand still and ours have no Bullet damping (drag is our own), so
// both are skipped; the results are the same to the bit.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isStaticOrKinematicObject() || !body.isActive()) continue;
            if (body.getLinearDamping() != 0 || body.getAngularDamping() != 0)
                body.applyDamping(dt);
            body.predictIntegratedTransform(dt, body.getInterpolationWorldTransform());
        }
    }
};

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

}  // namespace

Backend::Backend() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                            config.get());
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
    // Two triggers never report to each other: a ship's detection sphere must not set off a
    // shell's or a mine's trigger.
    if (a.trigger && b.trigger) return false;
    if (a.trigger || b.trigger) return a.owner || b.owner;
    return a.dynamicBody || b.dynamicBody;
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
