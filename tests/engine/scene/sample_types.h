// Component and record types with a field of every kind a scene file can hold, for the
// scene-file tests and the loader's fuzz target.
#pragma once

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"

#include <string>
#include <vector>

namespace iw {

enum class Mood { Calm, Angry, Sleepy };
template <>
struct EnumNames<Mood> {
    static constexpr const char* names[] = {"Calm", "Angry", "Sleepy"};
};

namespace test {

// A shared data asset: tunables many components read and some write.
struct SpeedTable {
    static const char* assetKind() { return "SpeedTable"; }
    static void describeRecord(RecordBuilder<SpeedTable>& r) {
        r.field("walk", &SpeedTable::walk)
            .field("gears", &SpeedTable::gears)
            .field("next", &SpeedTable::next);
    }
    float walk = 2;  // metres per second
    std::vector<float> gears;
    AssetRef<SpeedTable> next;
};

struct Slot {
    static void describeRecord(RecordBuilder<Slot>& r) {
        r.field("count", &Slot::count).field("holder", &Slot::holder);
    }
    int count = 0;
    Ref<SceneObject> holder;
};

// Counts its hooks in a world record, to show which loads ran hooks.
struct HookCounts {
    int created = 0;
    int enabled = 0;
    int disabled = 0;
    int destroyed = 0;
};

class Sample : public Component {
public:
    static constexpr const char* typeName = "Sample";
    static void describe(TypeBuilder& t) {
        t.field("flag", &Sample::flag)
            .field("count", &Sample::count)
            .field("speed", &Sample::speed)
            .field("label", &Sample::label)
            .field("offset", &Sample::offset)
            .field("point", &Sample::point)
            .field("plane", &Sample::plane)
            .field("turn", &Sample::turn)
            .field("tint", &Sample::tint)
            .field("mood", &Sample::mood)
            .field("other", &Sample::other)
            .field("pivot", &Sample::pivot)
            .field("peer", &Sample::peer)
            .field("table", &Sample::table)
            .field("numbers", &Sample::numbers)
            .field("targets", &Sample::targets)
            .field("slot", &Sample::slot)
            .field("slots", &Sample::slots);
    }

    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string label;
    Vec2 offset{0};
    Vec3 point{0};
    Vec4 plane{0};
    Quat turn = identity();
    Color tint;
    Mood mood = Mood::Calm;
    Ref<SceneObject> other;
    Ref<Transform> pivot;
    Ref<Sample> peer;
    AssetRef<SpeedTable> table;
    std::vector<int> numbers;
    std::vector<Ref<SceneObject>> targets;
    Slot slot;
    std::vector<Slot> slots;

    void onCreate() override { ++world().record<HookCounts>().created; }
    void onEnable() override { ++world().record<HookCounts>().enabled; }
    void onDisable() override { ++world().record<HookCounts>().disabled; }
    void onDestroy() override { ++world().record<HookCounts>().destroyed; }
};

class Other : public Component {
public:
    static constexpr const char* typeName = "Other";
    static void describe(TypeBuilder& t) { t.field("value", &Other::value); }
    int value = 0;
};

// A binding by name that checks itself once its scene has loaded.
class Binder : public Component {
public:
    static constexpr const char* typeName = "Binder";
    static void describe(TypeBuilder& t) {
        t.field("target", &Binder::target).checkBindings(&Binder::checkBindings);
    }
    Ref<SceneObject> target;
    std::string checkBindings() const { return target ? "" : "its target is missing"; }
};

// A call whose target must hold a Sample, checked as bindings are.
class Caller : public Component {
public:
    static constexpr const char* typeName = "Caller";
    static void describe(TypeBuilder& t) {
        t.field("target", &Caller::target).checkBindings(&Caller::checkBindings);
    }
    Ref<SceneObject> target;
    std::string checkBindings() const {
        return target && target->getComponent<Sample>() ? "" : "its target holds no Sample";
    }
};

inline void registerSampleTypes(World& world) {
    world.types().add<Sample>();
    world.types().add<Other>();
    world.types().add<Binder>();
    world.types().add<Caller>();
}

}  // namespace test
}  // namespace iw
