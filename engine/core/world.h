// The running game: time, the current scene, the services, the process-wide records and the
// frame loop. One frame runs, in this order:
//   1. start hooks of components that are new since the last start point;
//   2. the physics steps that are due (0.02 s each of scaled time, at most kMaxStepsPerFrame):
//      per step every onPhysicsStep, then each service's simulate (physics, trigger and contact
//      hooks);
//   3. services read input;
//   4. start hooks of components that arrived during steps 2 and 3;
//   5. every onUpdate;
//   6. scheduled calls that are due, then timed sequences that are due;
//   7. services animate (root-motion pass, then IK pass);
//   8. every onLateUpdate;
//   9. destruction of what was destroyed (onDisable, then onDestroy), then delayed
//      destructions that are due;
//  10. services end the frame (a pending scene load replaces the scene here);
//  11. services draw.
// At time scale 0 scaled time, physics steps, timed waits and scheduled calls stand still;
// the frame hooks still run, with a frame time of 0.
// No list is changed while it is walked: a scene replaced from inside a hook is replaced once
// the outermost hook has returned (in a frame, after step 9), and changing the tree of an
// object whose destruction has begun is a programming error that stops the game.
#pragma once

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/service.h"

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace iw {

// Frame times summed in floating point drift by a hair: times this close count as reached,
// so thirty frames of 1/60 s make a 0.5 s wait.
inline constexpr double kTimeSlack = 1e-6;

struct Time {
    double time = 0;          // scaled seconds since the world began
    double unscaledTime = 0;
    float delta = 0;          // this frame's scaled seconds; inside onPhysicsStep, the step
    float unscaledDelta = 0;
    float frameDelta = 0;     // this frame's scaled seconds, also during physics steps
    float scale = 1;
    float physicsStep = 0.02f;
    uint64_t frame = 0;       // number of the running frame (1 for the first), or of the last
    bool inPhysicsStep = false;
};

// Where the last frame's time went, in seconds of a steady clock, for the windowed game's
// timings: its physics steps, the frame's hooks, the services' end of frame and their drawing.
struct FrameCosts {
    double physics = 0, update = 0, endFrame = 0, draw = 0;
    int physicsSteps = 0;
};

class FrameLists;
class Scheduler;

class World {
public:
    static constexpr int kMaxStepsPerFrame = 8;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // a long stall counts as this much

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this process, for the game's process-wide records and lazy statics.
    static World& current();
    static bool hasCurrent();

    Log& log() { return logger; }
    TypeRegistry& types() { return registry; }
    const Time& time() const { return clock; }
    void setTimeScale(float scale);

    Scene& scene() { return *active; }
    // Replaces the current scene: the old one is destroyed (disable and destroy hooks), the
    // new one attached (creation and enable hooks). Between frames or from a service's
    // endFrame this happens at once; called from inside a hook it waits until the outermost
    // hook has returned, and a later call before then replaces the waiting scene.
    void replaceScene(std::unique_ptr<Scene> next);
    std::unique_ptr<Scene> makeScene(std::string name = "");

    // Runs one frame of the given unscaled length in seconds.
    void frame(float seconds);
    void frames(int count, float seconds = 1.0f / 60.0f);
    const FrameCosts& lastFrameCosts() const { return costs; }

    // Destruction takes effect at the end of the frame, or after a delay of scaled time.
    void destroy(SceneObject& object, float delay = 0);
    void destroy(Component& component, float delay = 0);

    // Services: replaceable engine parts (physics, input, audio, settings ...), found by type.
    template <class T>
    T* service() const;
    template <class T>
    T& addService(std::unique_ptr<T> s);
    const std::vector<Service*>& services() const { return serviceOrder; }

    // Process-wide records: created on first access, alive across scene loads.
    template <class T>
    T& record();

    Scheduler& scheduler() { return *sched; }

private:
    friend class Component;
    friend class SceneObject;
    friend class Scene;

    // Counts the hooks in progress; a scene replaced inside one waits for the outermost.
    class HookScope {
    public:
        explicit HookScope(World& w) : world(w) { ++world.hookDepth; }
        ~HookScope() { world.leaveHooks(); }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        World& world;
    };
    void leaveHooks();

    void runStarts();
    void physicsSteps();
    void walk(int list, void (Component::*hook)());
    template <class F>
    void eachService(F&& fn);
    void flushDestroyed();
    // With sceneGoing the root stays in the scene's root list, which the caller empties.
    void destroyNow(SceneObject& root, bool sceneGoing = false);
    void destroyNow(Component& component);
    void dropStart(Component& c);
    // Brings a component's hook state in line with its flags: enable or disable hooks,
    // start queue, frame lists.
    void updateLiveness(Component& c);
    void activate(std::vector<Component*>& turnedOn);
    void deactivate(std::vector<Component*>& turnedOff);

    Log logger;
    TypeRegistry registry;
    Time clock;
    double accumulator = 0;
    FrameCosts costs;
    std::unique_ptr<FrameLists> lists;
    std::unique_ptr<Scheduler> sched;
    std::vector<Component*> startQueue;  // a destroyed component leaves an empty slot
    std::vector<Component*> starting;    // the batch whose start hooks are running
    std::vector<Ref<SceneObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    struct Delayed {
        double at;
        Ref<SceneObject> object;
        Ref<Component> component;
    };
    std::vector<Delayed> delayed;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> serviceMap;
    std::vector<Service*> serviceOrder;
    std::unordered_map<std::type_index, std::shared_ptr<void>> records;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> pendingScene;  // replaced from inside a hook
    int hookDepth = 0;
    int servicesWalked = 0;  // walks over the services in progress
    bool closing = false;
    World* previousCurrent = nullptr;
};

template <class T>
T* World::service() const {
    auto it = serviceMap.find(typeid(T));
    return it == serviceMap.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
T& World::addService(std::unique_ptr<T> s) {
    T& ref = *s;
    auto& slot = serviceMap[typeid(T)];
    IW_ASSERT(!slot || servicesWalked == 0, "a service cannot be replaced while services run");
    if (slot) std::erase(serviceOrder, slot.get());
    slot = std::move(s);
    serviceOrder.push_back(&ref);
    ref.attachTo(*this);
    return ref;
}

template <class T>
T& World::record() {
    auto& slot = records[typeid(T)];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

// Destroys through the object's own world.
void destroy(SceneObject& object, float delay = 0);
void destroy(Component& component, float delay = 0);

}  // namespace iw
