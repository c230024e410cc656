// Components joining and leaving the physics, and the building of what they leave pending.
#include "engine/physics/bullet_backend.h"

#include "engine/core/world.h"
#include "engine/physics/character_joint.h"

#include <algorithm>

namespace iw::physics {

// Only books the body; the next flush() builds it in Bullet. A second body on the same object is
// refused and its entry pointer is left alone.
bool Backend::add(RigidBody& rb) {
    if (bodyOf.contains(&rb.object())) {
        logError(str("RigidBody ", rb.object().path(),
                     ": the object has a rigid body already; this one is left out"));
        return false;
    }
    auto e = std::make_unique<BodyEntry>(*this);
    e->component = &rb;
    e->object = &rb.object();
    e->transform = &rb.object().transform();
    rb.entry = e.get();
    bodyOf[e->object] = e.get();
    markDirty(*e);
    // Colliders below that had no nearer body now join this one.
    for (Collider* c : rb.object().getComponentsInChildren<Collider>())
        if (c->entry) queueHome(*c->entry);
    // A joint may have been waiting for this body, so each live one is made again at the next
    // flush.
    for (auto& j : joints)
        if (j->alive) j->dirty = pending = true;
    // Moving the unique_ptr leaves the entry at the same address, so the pointers stored above
    // stay good.
    bodies.push_back(std::move(e));
    return true;
}

void Backend::remove(RigidBody& rb) {
    BodyEntry* b = rb.entry;
    rb.entry = nullptr;
    b->alive = false;
    // Walks a copy, so dropJoint may change b->joints meanwhile. Joints go before the body, so no
    // constraint is left holding a body that has left the world.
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
    // Kept rather than freed: colliders waiting for a new home can still point at this entry and
    // read its alive flag.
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
    // The pairs are taken while the collider is still in place, but their end events go out last,
    // when the lists are settled, so a handler may add or remove components.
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

// The flag keeps an entry from being queued twice, however many changes ask for it before the next
// flush.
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

// Brings Bullet up to date in a fixed order: colliders find their bodies, bodies are rebuilt, then
// joints are made between the finished bodies. Costs one check when nothing is pending.
void Backend::flush() {
    if (!pending) return;
    // Cleared before the work, so that anything marked during it raises the flag again.
    pending = false;
    if (relayer) {
        relayer = false;
        for (auto& b : bodies) markDirty(*b);
        for (auto& c : colliders)
            if (c->inWorld) {
                // Bullet settles which pairs may collide when an object is added, so a layer
                // change needs it taken out and put back.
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
    // Last, so a shape retired during the rebuilds stays valid until they are done.
    retiredShapes.clear();
}

// Nothing may still point at a removed entry when this runs, be it a queue or a collider's owner.
void Backend::freeGraveyard() {
    deadBodies.clear();
    deadColliders.clear();
    deadJoints.clear();
}

}  // namespace iw::physics
