// A call that a UI control makes when used, as scene data binds it: a method by name on a
// target object, with an optional bool, int, float or string argument.
#pragma once

#include "engine/core/reflection.h"

#include <string>
#include <vector>

namespace iw {

enum class CallArgument { None, Bool, Int, Float, String };

template <>
struct EnumNames<CallArgument> {
    static constexpr const char* names[] = {"None", "Bool", "Int", "Float", "String"};
};

struct UICall {
    static void describeRecord(RecordBuilder<UICall>& r);

    Ref<SceneObject> target;
    std::string component;  // a component type name, or "" for every component of the target
    std::string method;
    CallArgument argument = CallArgument::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    Arg arg() const;
    // Runs the method on each component of the target that exposes it, whether the target is
    // active or not, as a binding in scene data reaches its component. "SetActive" with a
    // bool and no component switches the target object itself. A missing target or a method
    // nobody exposes is logged as an error naming `from`, the control that called.
    void invoke(const SceneObject& from) const;
    // What would go wrong when it runs: no target, nothing exposing the method, or an
    // argument the method does not take; "" when the call reaches its method.
    std::string check() const;
};

void invokeAll(const std::vector<UICall>& calls, const SceneObject& from);
// The first wrong call of a list, as "name[i]: what", or "".
std::string checkAll(const std::vector<UICall>& calls, const std::string& name);

}  // namespace iw
