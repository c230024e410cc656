// Rigid bodies in Bullet: a body's shape, mass and inertia from its solid parts, its motion
// kind, constraints and gravity.
#include "engine/physics/bullet_backend.h"

#include "engine/core/world.h"

#include <algorithm>

namespace iw::physics {

namespace {

// Turns a body entry and its solid collider parts into one btRigidBody, made once and then
// refitted in place. rebuild runs in a fixed order: it takes the body out of the world, measures
// the parts, picks a shape, places the body, sets mass and flags, then adds it again. Bullet puts
// a body's origin at the centre of mass, so poses are shifted by com on the way in and objectPose
// takes the shift back out.
constexpr float kLinearSleep = 0.1f;   // metres per second
constexpr float kAngularSleep = 0.1f;  // radians per second
constexpr float kMinMass = 1e-7f;

// World-scale volume, the weight for the centroid and the split of mass. A mesh or a flat box
// gives 0, so callers handle a total of 0.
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
            // The height includes both caps: height 2 and radius 0.5 leave a cylinder of 1. A
            // height below the diameter leaves 0, so only the sphere counts.
            float cylinder = std::max(0.0f, s.height * k[a] - 2 * r);
            return 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
        }
        case ColliderShape::Kind::Mesh: return 0;
    }
    return 0;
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
            // Diagonal of R * diag(own) * R transposed: a quarter turn about z swaps the x and y
            // values.
            for (int j = 0; j < 3; ++j) rotated += r[i][j] * r[i][j] * own[j];
            // Parallel axis theorem: m = 3 at an offset of (2, 0, 0) adds 0 about x and 12 about y
            // and z.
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

void Backend::rebuild(BodyEntry& b) {
    b.dirty = false;
    if (!b.alive) return;
    RigidBody& rb = *b.component;
    b.seenPos = b.transform->position();
    b.seenRot = b.transform->rotation();
    b.poseSeen = b.transform->poseVersion();
    // Bullet chooses the collision group and its list of moving bodies when a body is added, so
    // flags and mass change while it is out.
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;

    PartsSummary parts = measureParts(b);
    Vec3 com = rb.comSet ? rb.comLocal : parts.centroid;
    bool comMoved = b.body && com != b.com;
    float mass = checkedMass(rb);
    // A zero inertia would keep Bullet from turning the body, so one without parts gets a unit
    // tensor.
    btVector3 inertia = b.parts.empty()
                            ? btVector3(1, 1, 1)
                            : partsInertia(b.parts, mass, parts.centroid, parts.volume);
    btCollisionShape* shape = bodyShape(b, com);
    const btTransform comPose = shifted(toBt(b.seenPos, b.seenRot), toBt(com));
    placeBody(b, *shape, mass, inertia, comPose);
    // Set before the calls below: setMotionKind reads b.kinematic, and placeStandalone uses b.com
    // to place the followers.
    b.com = com;
    b.comUser = rb.comSet;
    b.comRequest = rb.comLocal;
    b.mass = rb.mass;
    b.kinematic = rb.isKinematic;
    setMotionKind(b, mass, inertia, comPose);
    b.layers = parts.layers;
    enterWorld(b);
    // Constraints hold their frames relative to the centre of mass and go stale when it moves.
    if (comMoved)
        for (JointEntry* j : b.joints) j->dirty = pending = true;
}

// Sorts the parts into compound order and takes each one's pose in the body's frame.
PartsSummary Backend::measureParts(BodyEntry& b) const {
    std::sort(b.parts.begin(), b.parts.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    PartsSummary out;
    btVector3 weighted(0, 0, 0);
    for (ColliderEntry* p : b.parts) {
        p->local = relativePose(*p, b);
        out.layers |= layerBit(p->layer);
        float v = volumeOf(*p);
        out.volume += v;
        // The origin is the part's middle, as relativePose includes the collider's centre. Volumes
        // 1 and 3 at x = 0 and 4 give 12 / 4 = 3.
        weighted += p->local.getOrigin() * v;
    }
    if (out.volume > 0) {
        out.centroid = fromBt(weighted / out.volume);
    } else if (!b.parts.empty()) {
        for (ColliderEntry* p : b.parts) out.centroid += fromBt(p->local.getOrigin());
        out.centroid /= float(b.parts.size());
    }
    return out;
}

float Backend::checkedMass(const RigidBody& rb) const {
    if (rb.mass > 0) return rb.mass;
    logError(str("RigidBody ", rb.object().path(), ": mass must be above 0"));
    return kMinMass;
}

// An empty shape without parts, the one part's own shape when it sits at the centre of mass,
// a compound otherwise.
btCollisionShape* Backend::bodyShape(BodyEntry& b, Vec3 com) {
    // The body still points at its old shape until placeBody swaps it, so the shape is retired
    // here rather than destroyed.
    if (b.ownShape) retiredShapes.push_back(std::move(b.ownShape));
    b.compound = false;
    if (b.parts.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        return b.ownShape.get();
    }
    if (b.parts.size() == 1 && b.parts[0]->local.getBasis() == btMatrix3x3::getIdentity() &&
        b.parts[0]->local.getOrigin() == toBt(com))
        return b.parts[0]->shape.get();
    auto compound = std::make_unique<btCompoundShape>(false, int(b.parts.size()));
    // Children sit relative to the centre of mass: a part at x = 3 with com at 2 goes to 1. The
    // compound only points at the part shapes.
    for (ColliderEntry* p : b.parts)
        compound->addChildShape(shifted(btTransform::getIdentity(), -toBt(com)) * p->local,
                                p->shape.get());
    b.ownShape = std::move(compound);
    b.compound = true;
    return b.ownShape.get();
}

// Makes the Bullet body, or gives the existing one its new shape and pose.
void Backend::placeBody(BodyEntry& b, btCollisionShape& shape, float mass,
                        const btVector3& inertia, const btTransform& comPose) {
    // Refitting keeps the body's velocities and the address that constraints hold. The
    // interpolation pose moves along, so the jump is not taken for motion.
    if (b.body) {
        b.body->setCollisionShape(&shape);
        b.body->setWorldTransform(comPose);
        b.body->setInterpolationWorldTransform(comPose);
        return;
    }
    const RigidBody& rb = *b.component;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform = comPose;
    info.m_friction = kFriction;
    info.m_linearSleepingThreshold = kLinearSleep;
    info.m_angularSleepingThreshold = kAngularSleep;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setLinearVelocity(toBt(rb.looseVelocity));
    b.body->setAngularVelocity(toBt(rb.looseAngularVelocity));
}

void Backend::setMotionKind(BodyEntry& b, float mass, const btVector3& inertia,
                            const btTransform& comPose) {
    btRigidBody& r = *b.body;
    int flags = r.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        // A mass of 0 makes Bullet set the static flag, so the flags are written afterwards.
        // b.motion gets its pose first because setMotionState reads it at once.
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
    // Without this flag, addRigidBody would overwrite the gravity set by applyGravity with the
    // world's own.
    r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    applyConstraints(b);
}

// Adds the body, awake, and the colliders riding on it.
void Backend::enterWorld(BodyEntry& b) {
    btRigidBody& r = *b.body;
    b.owner = &b;
    b.dynamicBody = !b.kinematic;
    world->addRigidBody(&r);
    b.inWorld = true;
    if (b.kinematic) {
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // A plain setActivationState is ignored while DISABLE_DEACTIVATION is set, so a body that
        // was kinematic needs the forced call.
        r.forceActivationState(ACTIVE_TAG);
        r.activate(true);
    }
    b.wasActive = true;
    // Followers homed before this body existed were left out of the world and enter now. They are
    // placed afterwards, which also refreshes their broadphase boxes.
    for (ColliderEntry* f : b.followers) {
        if (!f->inWorld && f->bullet) {
            world->addCollisionObject(f->bullet.get());
            f->inWorld = true;
            keepAwake(*f);
        }
    }
    placeFollowers(b);
}

void Backend::applyConstraints(BodyEntry& b) {
    btRigidBody& r = *b.body;
    const Constraints& c = b.component->constraints;
    btVector3 lin(c.freezePositionX ? 0 : 1, c.freezePositionY ? 0 : 1, c.freezePositionZ ? 0 : 1);
    btVector3 ang(c.freezeRotationX ? 0 : 1, c.freezeRotationY ? 0 : 1, c.freezeRotationZ ? 0 : 1);
    r.setLinearFactor(lin);
    r.setAngularFactor(ang);
    // The factors only scale later impulses, so speed already present on a frozen axis is removed:
    // (1, 2, 3) with y frozen becomes (1, 0, 3).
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

}  // namespace iw::physics
