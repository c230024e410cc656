// Trigger and contact pairs: after each step the touching pairs of colliders are read from
// Bullet's contact manifolds, compared with those of the step before, and the differences
// raised as hooks.
#include "engine/physics/bullet_backend.h"

#include "engine/core/scene_object.h"

#include <algorithm>

namespace iw::physics {

namespace {

uint64_t pairKey(const ColliderEntry& a, const ColliderEntry& b) {
    return (uint64_t(a.id) << 32) | b.id;
}

bool awake(const btCollisionObject* o) { return o && o->isActive(); }

// The Bullet object a collider is simulated in.
const btCollisionObject* bulletObject(const ColliderEntry& c) {
    if (c.part) return c.owner ? c.owner->body.get() : nullptr;
    return c.bullet.get();
}

}  // namespace

void Backend::trackPairs() {
    // With nothing awake no pair can begin or end: Bullet left every manifold as it was.
    if (awakeBodies == 0 && awakeColliders == 0) return;
    current.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        // Bullet leaves a manifold between two sleeping objects as it was; its pairs are
        // carried over from the last step below.
        if (points == 0 || (!awake(m->getBody0()) && !awake(m->getBody1()))) continue;
        const Node* n0 = nodeOf(m->getBody0());
        const Node* n1 = nodeOf(m->getBody1());
        if (!n0 || !n1) continue;
        const ColliderEntry* last0 = nullptr;
        const ColliderEntry* last1 = nullptr;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderEntry* c0 = colliderAt(n0, pt.m_index0);
            ColliderEntry* c1 = colliderAt(n1, pt.m_index1);
            if (!c0 || !c1 || !c0->alive || !c1->alive || c0 == c1) continue;
            bool trigger = c0->builtTrigger || c1->builtTrigger;
            // Manifolds keep points slightly apart too. A trigger counts only real overlap;
            // for solid pairs those near points are contacts the solver already acts on, and
            // counting them keeps a resting contact from flickering.
            if (trigger && pt.getDistance() > 0) continue;
            if (c0 == last0 && c1 == last1) continue;
            last0 = c0;
            last1 = c1;
            bool first0 = c0->id < c1->id;
            ColliderEntry* a = first0 ? c0 : c1;
            ColliderEntry* b = first0 ? c1 : c0;
            current.push_back(
                {pairKey(*a, *b), uint32_t(current.size()), a, b, trigger, m, first0});
        }
    }
    std::sort(current.begin(), current.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    using Kind = Event::Kind;
    // The list is kept between steps; a step run from inside a hook takes a fresh one.
    std::vector<Event> events = std::move(eventScratch);
    events.clear();
    std::vector<TouchPair>& next = spare;
    next.clear();
    next.reserve(current.size());
    auto runEnd = [&](size_t j) {
        size_t e = j + 1;
        while (e < current.size() && current[e].key == current[j].key) ++e;
        return e;
    };
    auto started = [&](size_t j, size_t end) {
        const Touch& t = current[j];
        Event ev{t.trigger ? Kind::Enter : Kind::Begin, sideOf(*t.a), sideOf(*t.b), {}, Vec3(0)};
        if (!t.trigger) fillBegin(ev, j, end);
        events.push_back(std::move(ev));
    };
    auto ended = [&](const TouchPair& p) { events.push_back(endOf(p)); };
    size_t i = 0, j = 0;
    while (i < touching.size() || j < current.size()) {
        bool haveOld = i < touching.size();
        bool haveNew = j < current.size();
        if (haveNew && (!haveOld || current[j].key < touching[i].key)) {
            size_t end = runEnd(j);
            started(j, end);
            next.push_back({current[j].key, current[j].a, current[j].b, current[j].trigger});
            j = end;
        } else if (haveOld && (!haveNew || touching[i].key < current[j].key)) {
            const TouchPair& p = touching[i];
            if (awake(bulletObject(*p.a)) || awake(bulletObject(*p.b))) {
                ended(p);
            } else {
                next.push_back(p);  // both asleep: still touching
            }
            ++i;
        } else {
            size_t end = runEnd(j);
            const Touch& t = current[j];
            if (touching[i].trigger == t.trigger) {
                if (t.trigger)
                    events.push_back({Kind::Stay, sideOf(*t.a), sideOf(*t.b), {}, Vec3(0)});
            } else {
                // A collider turned into a trigger, or back: the old kind ends, the new begins.
                ended(touching[i]);
                started(j, end);
            }
            next.push_back({t.key, t.a, t.b, t.trigger});
            ++i;
            j = end;
        }
    }
    touching.swap(next);
    for (Event& ev : events) deliver(ev, true);
    eventScratch = std::move(events);
}

std::vector<Backend::Event> Backend::takePairsOf(ColliderEntry& e) {
    std::vector<Event> out;
    std::erase_if(touching, [&](const TouchPair& p) {
        if (p.a != &e && p.b != &e) return false;
        out.push_back(endOf(p));
        return true;
    });
    return out;
}

Backend::Event Backend::endOf(const TouchPair& p) const {
    return {
        p.trigger ? Event::Kind::Exit : Event::Kind::End, sideOf(*p.a), sideOf(*p.b), {}, Vec3(0)};
}

Backend::Side Backend::sideOf(ColliderEntry& e) const {
    SceneObject* own = &e.component->object();
    BodyEntry* body = e.owner && e.owner->alive ? e.owner : nullptr;
    SceneObject* bodyObject = body && body->object != own ? body->object : nullptr;
    return {&e, {own, bodyObject}, body ? body->component : nullptr};
}

Vec3 Backend::velocityAt(const ColliderEntry& e, const btVector3& p) const {
    const BodyEntry* b = e.owner && e.owner->alive && e.owner->body ? e.owner : nullptr;
    if (!b) return Vec3(0);
    return fromBt(b->stepLinear + b->stepAngular.cross(p - b->stepCom));
}

void Backend::fillBegin(Event& ev, size_t first, size_t last) const {
    for (size_t k = first; k < last; ++k) {
        const Touch& t = current[k];
        for (int n = 0; n < t.manifold->getNumContacts(); ++n) {
            const btManifoldPoint& pt = t.manifold->getContactPoint(n);
            // Bullet's normal points from the second object toward the first.
            btVector3 normal = t.aIsBody0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
            ev.points.push_back({fromBt(at), fromBt(normal), pt.getDistance()});
        }
    }
    if (ev.points.empty()) return;
    btVector3 p = toBt(ev.points.front().point);
    ev.relativeVelocity = velocityAt(*ev.a.entry, p) - velocityAt(*ev.b.entry, p);
}

void Backend::deliver(Event& ev, bool checkAlive) {
    if (checkAlive && (!ev.a.entry->alive || !ev.b.entry->alive)) return;
    deliverTo(ev.a, ev.b, ev, false);
    if (checkAlive && (!ev.a.entry->alive || !ev.b.entry->alive)) return;
    deliverTo(ev.b, ev.a, ev, true);
}

void Backend::deliverTo(const Side& self, const Side& other, const Event& ev, bool flip) {
    using Kind = Event::Kind;
    Collider& otherCollider = *other.entry->component;
    Contact contact;
    if (ev.kind == Kind::Begin || ev.kind == Kind::End) {
        contact.collider = &otherCollider;
        contact.thisCollider = self.entry->component;
        contact.rigidbody = other.body;
        contact.points = ev.points;
        contact.relativeVelocity = flip ? -ev.relativeVelocity : ev.relativeVelocity;
        if (flip)
            for (ContactPoint& p : contact.points) p.normal = -p.normal;
    }
    for (SceneObject* o : self.objects) {
        if (!o || !o->activeInHierarchy()) continue;
        // Hooks may add components: those wait for the next pair.
        const auto& comps = o->components();
        size_t n = comps.size();
        for (size_t i = 0; i < n && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (!c->isActiveAndEnabled()) continue;
            switch (ev.kind) {
                case Kind::Enter: c->onTriggerEnter(otherCollider); break;
                case Kind::Stay: c->onTriggerStay(otherCollider); break;
                case Kind::Exit: c->onTriggerExit(otherCollider); break;
                case Kind::Begin: c->onContactBegin(contact); break;
                case Kind::End: c->onContactEnd(contact); break;
            }
        }
    }
}

}  // namespace iw::physics
