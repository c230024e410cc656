// The base of every behaviour placed on a scene object: an enabled flag, the hooks the engine
// calls at fixed points of the frame, and the object's services (time, log, sequences, calls).
#pragma once

#include "engine/core/reflection.h"
#include "engine/core/sequence.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class SceneObject;
class Transform;
class Scene;
class World;
class Collider;
struct Contact;
struct Time;
class Log;

class Component {
public:
    static constexpr const char* typeName = "Component";
    static void describe(TypeBuilder&) {}

    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Hooks. The frame order is written down in world.h.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onRootMotionPass() {}
    virtual void onIKPass(int layer) {}
    virtual void onDestroy() {}

    bool enabled() const { return enabledFlag; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *owner; }
    Transform& transform() const;
    Scene& scene() const;
    World& world() const;
    const Time& time() const;
    Log& log() const;
    const TypeInfo& type() const { return *info; }
    const AnchorPtr& anchor() const { return anchorPtr; }
    bool destroyed() const { return !anchorPtr->component; }

    // Timed sequences: run to their first wait at once; end when this component is destroyed
    // or its object deactivated, not when it is only disabled.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    // Scheduled calls of this component's methods by name, in scaled time.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float interval);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Runs a method exposed by name; returns false when this type has none of that name.
    bool call(std::string_view method, const Arg& arg = {});

private:
    friend class SceneObject;
    friend class Scene;
    friend class World;
    friend class FrameLists;

    SceneObject* owner = nullptr;
    const TypeInfo* info = nullptr;
    AnchorPtr anchorPtr = std::make_shared<Anchor>();
    bool enabledFlag = true;
    bool created = false;
    bool started = false;
    bool live = false;  // receiving hooks: created, enabled, active in hierarchy
    bool pendingStart = false;
    bool dying = false;  // its destruction has begun
    int32_t startSlot = -1;
    int32_t listSlot[3] = {-1, -1, -1};
};

}  // namespace iw
