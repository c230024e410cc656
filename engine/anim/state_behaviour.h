// Game code attached to one state of a controller: the animator calls it when that state is
// entered and when it is left. A type is named in the controller file with its fields
// ("type": "ChangeStateBool", "fields": {...}) and registered once with
// registerStateBehaviour<T>(world); each animator gets its own copy of each behaviour.
#pragma once

#include "engine/core/reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class Animator;
class World;
struct AnimatorStateInfo;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    // Entered: when a transition or cross-fade toward the state begins (or the layer starts
    // in it). Left: when the transition away from it ends.
    virtual void onStateEnter(Animator&, const AnimatorStateInfo&, int layer) {}
    virtual void onStateExit(Animator&, const AnimatorStateInfo&, int layer) {}
};

// The behaviour types controller files may name; a process-wide record of the world.
class StateBehaviourTypes {
public:
    struct Type {
        std::string name;
        std::function<std::unique_ptr<StateBehaviour>()> create;
        std::function<void*(StateBehaviour&)> fieldsOf;  // the object the fields describe
        const RecordInfo* fields = nullptr;
    };

    // T derives from StateBehaviour and has `typeName` and `describeRecord(RecordBuilder<T>&)`.
    template <class T>
    void add() {
        Type t;
        t.name = T::typeName;
        t.create = [] { return std::unique_ptr<StateBehaviour>(new T()); };
        t.fieldsOf = [](StateBehaviour& b) -> void* { return static_cast<T*>(&b); };
        t.fields = &detail::recordInfo<T>();
        types.push_back(std::move(t));
    }
    const Type* find(std::string_view name) const;

private:
    std::vector<Type> types;
};

template <class T>
void registerStateBehaviour(World& world);

// A copy of a behaviour with the same field values, for one animator.
std::unique_ptr<StateBehaviour> copyBehaviour(const StateBehaviourTypes::Type& type,
                                              StateBehaviour& prototype);

}  // namespace iw

#include "engine/core/world.h"

template <class T>
void iw::registerStateBehaviour(World& world) {
    world.record<StateBehaviourTypes>().add<T>();
}
