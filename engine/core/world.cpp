#include "engine/core/world.h"

#include "engine/core/assert.h"
#include "engine/core/scheduler.h"

#include <algorithm>

namespace iw {

namespace {
World* currentWorld = nullptr;
enum List { kUpdate, kLate, kPhysics };
constexpr unsigned kListHook[3] = {kHookUpdate, kHookLateUpdate, kHookPhysicsStep};
}  // namespace

// The components that receive each per-frame hook. Removal blanks a slot; the list closes
// up before its next walk, never during one.
class FrameLists {
public:
    std::vector<Component*> list[3];
    bool dirty[3] = {false, false, false};

    void add(Component& c) {
        for (int l = 0; l < 3; ++l) {
            if (!(c.type().hooks & kListHook[l]) || c.listSlot[l] >= 0) continue;
            c.listSlot[l] = int32_t(list[l].size());
            list[l].push_back(&c);
        }
    }
    void remove(Component& c) {
        for (int l = 0; l < 3; ++l) {
            if (c.listSlot[l] < 0) continue;
            list[l][c.listSlot[l]] = nullptr;
            c.listSlot[l] = -1;
            dirty[l] = true;
        }
    }
    void compact(int l) {
        if (!dirty[l]) return;
        auto& v = list[l];
        size_t j = 0;
        for (Component* c : v) {
            if (!c) continue;
            c->listSlot[l] = int32_t(j);
            v[j++] = c;
        }
        v.resize(j);
        dirty[l] = false;
    }
};

World::World() : lists(std::make_unique<FrameLists>()), sched(std::make_unique<Scheduler>(*this)) {
    previousCurrent = currentWorld;
    currentWorld = this;
    active = makeScene();
    active->attach();
}

World::~World() {
    for (auto* s : serviceOrder) s->sceneUnloading(*active);
    active->destroyAllNow();
    active.reset();
    records.clear();
    serviceOrder.clear();
    serviceMap.clear();
    if (currentWorld == this) currentWorld = previousCurrent;
}

World& World::current() {
    IW_ASSERT(currentWorld, "no world is running");
    return *currentWorld;
}

bool World::hasCurrent() { return currentWorld != nullptr; }

void World::setTimeScale(float scale) {
    clock.scale = std::max(0.0f, scale);
}

std::unique_ptr<Scene> World::makeScene(std::string name) {
    return std::make_unique<Scene>(*this, std::move(name));
}

void World::replaceScene(std::unique_ptr<Scene> next) {
    IW_ASSERT(next && &next->world() == this, "scene of another world");
    for (auto* s : serviceOrder) s->sceneUnloading(*active);
    active->destroyAllNow();
    startQueue.clear();
    destroyObjects.clear();
    destroyComponents.clear();
    delayed.clear();
    active = std::move(next);
    active->attach();
}

void World::frame(float seconds) {
    float unscaled = std::clamp(seconds, 0.0f, kMaxFrameTime);
    clock.unscaledDelta = unscaled;
    clock.frameDelta = clock.delta = unscaled * clock.scale;
    clock.unscaledTime += unscaled;
    clock.time += clock.delta;
    ++clock.frame;

    runStarts();
    physicsSteps();
    for (auto* s : serviceOrder) s->readInput();
    runStarts();
    walk(kUpdate, &Component::onUpdate);
    sched->tick();
    for (auto* s : serviceOrder) s->animate();
    walk(kLate, &Component::onLateUpdate);
    flushDestroyed();
    for (auto* s : serviceOrder) s->endFrame();
    for (auto* s : serviceOrder) s->draw();
}

void World::frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) frame(seconds);
}

void World::physicsSteps() {
    const double step = clock.physicsStep;
    accumulator += clock.frameDelta;
    int steps = 0;
    clock.inPhysicsStep = true;
    clock.delta = clock.physicsStep;
    while (accumulator + 1e-9 >= step && steps < kMaxStepsPerFrame) {
        accumulator -= step;
        ++steps;
        walk(kPhysics, &Component::onPhysicsStep);
        for (auto* s : serviceOrder) s->simulate(clock.physicsStep);
    }
    // Behind by more than the cap: let the simulation slow down rather than spiral.
    if (steps == kMaxStepsPerFrame) accumulator = std::min(accumulator, step);
    clock.inPhysicsStep = false;
    clock.delta = clock.frameDelta;
}

void World::walk(int l, void (Component::*hook)()) {
    lists->compact(l);
    auto& v = lists->list[l];
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = v[i]) (c->*hook)();
    }
}

void World::runStarts() {
    // Start hooks may bring new components; their starts run in the same pass.
    for (int round = 0; round < 64 && !startQueue.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(startQueue);
        std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
            return a->type().startOrder < b->type().startOrder;
        });
        for (Component* c : batch) {
            c->pendingStart = false;
            if (!c->live || c->started) continue;
            c->started = true;
            c->onStart();
            if (c->live) lists->add(*c);
        }
    }
}

void World::updateLiveness(Component& c) {
    bool should = c.created && c.enabledFlag && c.owner->activeInTree && !c.destroyed();
    if (should == c.live) return;
    c.live = should;
    if (should) {
        c.onEnable();
        if (!c.live) return;  // onEnable turned it off again
        if (!c.started) {
            if (!c.pendingStart) {
                c.pendingStart = true;
                startQueue.push_back(&c);
            }
        } else {
            lists->add(c);
        }
    } else {
        lists->remove(c);
        c.onDisable();
    }
}

void World::activate(std::vector<Component*>& turnedOn) {
    // Every creation hook of what just became active runs before any of its enable hooks.
    for (Component* c : turnedOn) {
        if (c->created || !c->owner->activeInTree) continue;
        c->created = true;
        c->onCreate();
    }
    for (Component* c : turnedOn) updateLiveness(*c);
}

void World::deactivate(std::vector<Component*>& turnedOff) {
    for (Component* c : turnedOff) {
        updateLiveness(*c);
        if (!c->owner->activeInTree) sched->stopAll(*c);
    }
}

void World::destroy(SceneObject& object, float delay) {
    if (delay > 0) {
        delayed.push_back({clock.time + delay, Ref<SceneObject>(object), {}});
    } else {
        destroyObjects.emplace_back(object);
    }
}

void World::destroy(Component& component, float delay) {
    IW_ASSERT(&component.type() != &TypeInfo::of<Transform>(), "a transform cannot be destroyed");
    if (delay > 0) {
        delayed.push_back({clock.time + delay, {}, Ref<Component>(component)});
    } else {
        destroyComponents.emplace_back(component);
    }
}

void World::flushDestroyed() {
    for (auto& d : delayed) {
        if (clock.time + 1e-6 < d.at) continue;
        if (d.object) destroyObjects.push_back(d.object);
        if (d.component) destroyComponents.push_back(d.component);
        d.at = -1;
    }
    std::erase_if(delayed, [](const Delayed& d) { return d.at < 0; });
    // Destroy hooks may destroy more; those go in the same pass.
    for (int round = 0; round < 64 && (!destroyObjects.empty() || !destroyComponents.empty());
         ++round) {
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& c : comps)
            if (c) destroyNow(*c);
        auto objs = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& o : objs)
            if (o) destroyNow(*o);
    }
    active->removeDestroyed();
}

void World::destroyNow(Component& c) {
    SceneObject& obj = *c.owner;
    lists->remove(c);
    if (c.live) {
        c.live = false;
        c.onDisable();
    }
    sched->forget(c);
    if (c.created) c.onDestroy();
    std::erase(startQueue, &c);
    c.anchorPtr->component = nullptr;
    std::erase_if(obj.comps, [&](const auto& p) { return p.get() == &c; });
}

void World::destroyNow(SceneObject& root) {
    std::vector<SceneObject*> tree;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        tree.push_back(&o);
        for (auto* k : o.kids) collect(*k);
    };
    collect(root);
    std::vector<Component*> on, off;
    root.queuedForDestroy = true;
    root.refreshTree(false, on, off);
    deactivate(off);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        for (auto& c : (*it)->comps) {
            sched->forget(*c);
            std::erase(startQueue, c.get());
            if (c->created) c->onDestroy();
        }
    }
    root.scene().reparent(root, nullptr);
    std::erase(root.scene().rootList, &root);
    for (SceneObject* o : tree) {
        for (auto& c : o->comps) c->anchorPtr->component = nullptr;
        o->anchorPtr->object = nullptr;
    }
}

void destroy(SceneObject& object, float delay) { object.scene().world().destroy(object, delay); }
void destroy(Component& component, float delay) {
    component.world().destroy(component, delay);
}

}  // namespace iw
