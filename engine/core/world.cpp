/*
 * Drives the frame: starts, physics, input, updates, scheduled work, late updates, destruction and
 * drawing, in that fixed order. Components pass from creation through enabling and starting into
 * the per-frame lists, and leave them as soon as they stop being live. Hooks may change almost
 * anything while lists are being walked, so removals blank slots, additions wait for a later walk,
 * and destruction is queued. A scene change asked for inside hooks is held until the outermost
 * hook scope closes.
 */
#include "engine/core/world.h"

#include "engine/core/assert.h"
#include "engine/core/scheduler.h"

#include <algorithm>
#include <chrono>

namespace iw {

namespace {
// Worlds nest: each remembers the one it displaced and puts it back when it goes.
World* currentWorld = nullptr;
enum List { kUpdate, kLate, kPhysics };
// Indexed by List, so the order of both must match.
constexpr unsigned kListHook[3] = {kHookUpdate, kHookLateUpdate, kHookPhysicsStep};

// A monotonic clock, so only differences between two readings mean something.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The components that receive each per-frame hook. Removal blanks a slot; the list closes
// up before its next walk, never during one.
class FrameLists {
public:
    std::vector<Component*> list[3];
    bool dirty[3] = {false, false, false};

    // A component without the hook, or already holding a slot, is passed over, so repeated calls
    // cannot list it twice.
    void add(Component& c) {
        for (int l = 0; l < 3; ++l) {
            if (!(c.type().hooks & kListHook[l]) || c.listSlot[l] >= 0) continue;
            c.listSlot[l] = int32_t(list[l].size());
            list[l].push_back(&c);
        }
    }
    // The other components keep their indexes, and a walk in progress skips the blank.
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
    // Set before any hook runs, so leaveHooks does not bring in a pending scene during teardown.
    closing = true;
    {
        HookScope hooks(*this);
        eachService([&](Service& s) { s.sceneUnloading(*active); });
        active->destroyAllNow();
    }
    pendingScene.reset();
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
    // Negative scales become 0, which stops scaled time while unscaled time goes on.
    clock.scale = std::max(0.0f, scale);
}

std::unique_ptr<Scene> World::makeScene(std::string name) {
    return std::make_unique<Scene>(*this, std::move(name));
}

void World::replaceScene(std::unique_ptr<Scene> next) {
    IW_ASSERT(next && &next->world() == this, "scene of another world");
    if (hookDepth > 0) {
        // A later request made before the swap takes the place of an earlier one.
        pendingScene = std::move(next);
        return;
    }
    HookScope hooks(*this);
    eachService([&](Service& s) { s.sceneUnloading(*active); });
    active->destroyAllNow();
    // These queues refer to the outgoing scene, so they are emptied before its objects are
    // released.
    startQueue.clear();
    destroyObjects.clear();
    destroyComponents.clear();
    delayed.clear();
    active = std::move(next);
    active->attach();
}

void World::leaveHooks() {
    // A swap is not started while an exception unwinds; the pending scene then stays for a later
    // outermost scope.
    if (--hookDepth > 0 || !pendingScene || closing || std::uncaught_exceptions() > 0) return;
    // Moving into the parameter empties pendingScene, so scopes opened during the replacement do
    // not start the same swap again.
    replaceScene(std::move(pendingScene));
}

template <class F>
void World::eachService(F&& fn) {
    // By index over the services there were: one added meanwhile joins the next walk.
    ++servicesWalked;
    size_t n = serviceOrder.size();
    for (size_t i = 0; i < n; ++i) fn(*serviceOrder[i]);
    --servicesWalked;
}

void World::frame(float seconds) {
    // Long gaps are cut to the maximum, so one stall does not become one huge time step.
    float unscaled = std::clamp(seconds, 0.0f, kMaxFrameTime);
    clock.unscaledDelta = unscaled;
    clock.frameDelta = clock.delta = unscaled * clock.scale;
    clock.unscaledTime += unscaled;
    clock.time += clock.delta;
    ++clock.frame;

    double t0 = now(), tp = 0, t1 = 0, t2 = 0, t3 = 0;
    {
        // This scope closes before endFrame, so a scene requested during the updates is normally
        // in place when endFrame and draw run.
        HookScope hooks(*this);
        runStarts();
        tp = now();
        physicsSteps();
        t1 = now();
        eachService([](Service& s) { s.readInput(); });
        // A second pass, so components brought in by physics or input get onStart before this
        // frame's onUpdate.
        runStarts();
        walk(kUpdate, &Component::onUpdate);
        sched->tick();
        eachService([](Service& s) { s.animate(); });
        walk(kLate, &Component::onLateUpdate);
        flushDestroyed();
    }
    t2 = now();
    eachService([](Service& s) { s.endFrame(); });
    t3 = now();
    HookScope hooks(*this);
    eachService([](Service& s) { s.draw(); });
    costs.physics = t1 - tp;
    // Joins the time before and after physics: with t0 = 0, tp = 1, t1 = 3 and t2 = 8 ms, physics
    // costs 2 and update 1 + 5 = 6.
    costs.update = (tp - t0) + (t2 - t1);
    costs.endFrame = t3 - t2;
    costs.draw = now() - t3;
}

void World::frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) frame(seconds);
}

void World::physicsSteps() {
    const double step = clock.physicsStep;
    accumulator += clock.frameDelta;
    int steps = 0;
    clock.inPhysicsStep = true;
    // Hooks read the fixed step as delta during physics; the frame's own delta is put back at the
    // end.
    clock.delta = clock.physicsStep;
    // With a step of 0.02, an empty accumulator and a frame of 0.05, two steps run and 0.01
    // carries over. The slack admits a step that falls short by rounding alone.
    while (accumulator + kTimeSlack >= step && steps < kMaxStepsPerFrame) {
        accumulator -= step;
        ++steps;
        walk(kPhysics, &Component::onPhysicsStep);
        eachService([&](Service& s) { s.simulate(clock.physicsStep); });
    }
    // Behind by more than the cap: let the simulation slow down rather than spiral.
    if (steps == kMaxStepsPerFrame) accumulator = std::min(accumulator, step);
    costs.physicsSteps = steps;
    clock.inPhysicsStep = false;
    clock.delta = clock.frameDelta;
}

void World::walk(int l, void (Component::*hook)()) {
    lists->compact(l);
    auto& v = lists->list[l];
    // Components added by a hook wait for the next walk. One switched off and on again before its
    // turn loses its old slot and gets a new one past n, so it misses this walk.
    size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        if (Component* c = v[i]) (c->*hook)();
    }
}

void World::runStarts() {
    // Start hooks may bring new components; their starts run in the same pass.
    for (int round = 0; round < 64 && !startQueue.empty(); ++round) {
        // The swap leaves startQueue free to collect components enabled by the start hooks, which
        // the next round takes.
        starting.swap(startQueue);
        // Blanks left by dropStart must go before the sort, which reads every entry.
        std::erase(starting, nullptr);
        // Being stable, the sort keeps queue order among equals: A, B, C with orders 5, 0, 5 start
        // as B, A, C.
        std::stable_sort(starting.begin(), starting.end(), [](Component* a, Component* b) {
            return a->type().startOrder < b->type().startOrder;
        });
        // A slot of -1 with pendingStart still set tells dropStart to look in starting instead of
        // startQueue.
        for (Component* c : starting) c->startSlot = -1;
        for (size_t i = 0; i < starting.size(); ++i) {
            Component* c = std::exchange(starting[i], nullptr);
            if (!c) continue;
            c->pendingStart = false;
            // A component switched off before its turn is dropped unstarted; updateLiveness queues
            // it again when it is next enabled.
            if (!c->live || c->started) continue;
            c->started = true;
            c->onStart();
            // Per-frame hooks begin only after onStart, and only if that hook left the component
            // live.
            if (c->live) lists->add(*c);
        }
        starting.clear();
    }
}

// Removes a waiting component from whichever of the two lists holds it, so no start hook reaches a
// destroyed one.
void World::dropStart(Component& c) {
    if (!c.pendingStart) return;
    if (c.startSlot >= 0) {
        startQueue[size_t(c.startSlot)] = nullptr;
    } else {
        std::replace(starting.begin(), starting.end(), &c, static_cast<Component*>(nullptr));
    }
    c.startSlot = -1;
    c.pendingStart = false;
}

void World::updateLiveness(Component& c) {
    bool should = c.created && c.enabledFlag && c.owner->activeInTree && !c.destroyed();
    if (should == c.live) return;
    HookScope hooks(*this);
    // Set before the hook, so a change made inside it is compared with the new state rather than
    // running the same hook again.
    c.live = should;
    if (should) {
        c.onEnable();
        if (!c.live) return;  // onEnable turned it off again
        if (!c.started) {
            // A component switched off and on again while waiting is still queued, so it must not
            // be added twice.
            if (!c.pendingStart) {
                c.pendingStart = true;
                c.startSlot = int32_t(startQueue.size());
                startQueue.push_back(&c);
            }
        } else {
            lists->add(c);
        }
    } else {
        // Removal comes before onDisable; otherwise a hook that enabled the component again would
        // lose its new slot.
        lists->remove(c);
        c.onDisable();
    }
}

void World::activate(std::vector<Component*>& turnedOn) {
    HookScope hooks(*this);
    // Every creation hook of what just became active runs before any of its enable hooks.
    for (Component* c : turnedOn) {
        // Tested at each turn, since an earlier onCreate may have deactivated the object or
        // created this component already.
        if (c->created || !c->owner->activeInTree) continue;
        c->created = true;
        c->onCreate();
    }
    for (Component* c : turnedOn) updateLiveness(*c);
}

void World::deactivate(std::vector<Component*>& turnedOff) {
    HookScope hooks(*this);
    for (Component* c : turnedOff) {
        updateLiveness(*c);
        // Only an inactive object stops sequences; disabling just the component does not. Calls
        // made with invoke are left scheduled in both cases.
        if (!c->owner->activeInTree) sched->stopAll(*c);
    }
}

// Even without a delay the object lives on until flushDestroyed, so the code running now can still
// use it. Delays count in scaled time.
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
        if (clock.time + kTimeSlack < d.at) continue;
        if (d.object) destroyObjects.push_back(d.object);
        if (d.component) destroyComponents.push_back(d.component);
        // Due times are never negative, so -1 can mark an entry as handled.
        d.at = -1;
    }
    std::erase_if(delayed, [](const Delayed& d) { return d.at < 0; });
    // Destroy hooks may destroy more; those go in the same pass.
    for (int round = 0; round < 64 && (!destroyObjects.empty() || !destroyComponents.empty());
         ++round) {
        // The batch is taken out first because destroy hooks append to the member lists while it
        // is walked.
        auto comps = std::move(destroyComponents);
        destroyComponents.clear();
        // Each reference is tested at its turn, as an earlier entry may already have destroyed its
        // target.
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
    HookScope hooks(*this);
    SceneObject& obj = *c.owner;
    c.dying = true;
    lists->remove(c);
    if (c.live) {
        // Cleared before onDisable, so a liveness update from inside that hook cannot run it a
        // second time.
        c.live = false;
        c.onDisable();
    }
    sched->forget(c);
    // onDestroy runs only for a component that had its onCreate.
    if (c.created) c.onDestroy();
    dropStart(c);
    c.anchorPtr->component = nullptr;
    std::erase_if(obj.comps, [&](const auto& p) { return p.get() == &c; });
}

void World::destroyNow(SceneObject& root, bool sceneGoing) {
    HookScope hooks(*this);
    // Parents before children; the hooks run the other way round. The tree cannot change
    // meanwhile: objects being destroyed refuse new components, children and parents.
    std::vector<SceneObject*> tree, pending{&root};
    // Children are pushed in reverse so the first is popped first. A root with children A and B,
    // where A has A1, gives root, A, A1, B, and the destroy hooks then run B, A1, A, root.
    while (!pending.empty()) {
        SceneObject* o = pending.back();
        pending.pop_back();
        tree.push_back(o);
        pending.insert(pending.end(), o->kids.rbegin(), o->kids.rend());
    }
    // The whole tree is marked before the first hook, so no hook finds part of it still open to
    // changes.
    for (SceneObject* o : tree) {
        o->queuedForDestroy = true;
        for (auto& c : o->comps) c->dying = true;
    }
    std::vector<Component*> on, off;
    root.refreshTree(false, on, off);
    // All disable hooks of the tree finish before its first onDestroy.
    deactivate(off);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        auto& comps = (*it)->comps;
        for (size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            sched->forget(c);
            dropStart(c);
            if (c.created) c.onDestroy();
        }
    }
    // A root of a scene that goes stays listed until the scene empties its list in one pass.
    if (!sceneGoing || root.parentObj) root.scene().detach(root);
    // Anchors are cleared only after the last hook, so they still lead to the whole tree while
    // onDestroy runs. The objects are handed to the scene's gone list rather than freed here.
    for (SceneObject* o : tree) {
        for (auto& c : o->comps) c->anchorPtr->component = nullptr;
        o->anchorPtr->object = nullptr;
        root.scene().gone.push_back(o);
    }
}

// Finds the world through the object, so callers need no world at hand.
void destroy(SceneObject& object, float delay) { object.scene().world().destroy(object, delay); }
void destroy(Component& component, float delay) {
    component.world().destroy(component, delay);
}

}  // namespace iw
