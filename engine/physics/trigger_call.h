// Calls a method by name on a target object when a collider with a given tag enters this
// object's trigger volume, so scene data can bind pick-ups and switches the way buttons call.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

#include <string>

namespace iw {

class SceneObject;

class TriggerCall : public Component {
public:
    static constexpr const char* typeName = "TriggerCall";
    static void describe(TypeBuilder& t);

    std::string tag = "Player";  // what may set it off
    Ref<SceneObject> target;     // whose components receive the call; this object when unset
    std::string method;
    bool once = true;            // a second entry after the first call does nothing

    void onTriggerEnter(Collider& other) override;
    bool fired() const { return calls > 0; }
    std::string checkBindings() const;

private:
    int calls = 0;
};

}  // namespace iw
