/*
 * Runs and checks method calls that are bound by name. invoke resolves the target, gathers the
 * matching components and calls each through reflection, logging a failure; check follows the same
 * lookup without calling and returns the problem as text. The two must stay in step, including
 * their shared SetActive case, or check would approve calls that fail. invokeAll and checkAll
 * apply them to lists.
 */
#include "engine/ui/ui_call.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace iw {

void UICall::describeRecord(RecordBuilder<UICall>& r) {
    r.field("target", &UICall::target)
        .field("component", &UICall::component)
        .field("method", &UICall::method)
        .field("argument", &UICall::argument)
        .field("boolValue", &UICall::boolValue)
        .field("intValue", &UICall::intValue)
        .field("floatValue", &UICall::floatValue)
        .field("stringValue", &UICall::stringValue);
}

// The argument kind selects which value field counts; the others are ignored.
Arg UICall::arg() const {
    switch (argument) {
    case CallArgument::None: return {};
    case CallArgument::Bool: return boolValue;
    case CallArgument::Int: return intValue;
    case CallArgument::Float: return floatValue;
    case CallArgument::String: return stringValue;
    }
    return {};
}

void UICall::invoke(const SceneObject& from) const {
    Log& log = from.scene().world().log();
    SceneObject* object = target.get();
    if (!object) {
        log.error(str(from.path(), ": the call of \"", method, "\" has no target"));
        return;
    }
    // This acts on the object, not on a component, so it comes before the lookup. With a component
    // named or another argument kind, "SetActive" is looked up like any other method.
    if (method == "SetActive" && component.empty() && argument == CallArgument::Bool) {
        object->setActive(boolValue);
        return;
    }
    // A called method may add components to the target: walk handles taken beforehand.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : object->components())
        if (component.empty() || c->type().name == component) receivers.emplace_back(c.get());
    int reached = 0;
    Arg a = arg();
    // A receiver that an earlier call removed comes back null and is skipped. The results are
    // summed, so zero means that no component took the call.
    for (const auto& r : receivers)
        if (Component* c = r.get()) reached += c->call(method, a);
    if (reached == 0) {
        std::string who = component.empty() ? "no component" : "no " + component;
        log.error(str(from.path(), ": ", who, " of ", object->path(), " exposes \"", method, "\""));
    }
}

std::string UICall::check() const {
    const SceneObject* object = target.get();
    if (!object) return str("the call of \"", method, "\" has no target");
    if (method == "SetActive" && component.empty() && argument == CallArgument::Bool) return "";
    const ArgKind given = argKindOf(arg());
    int reached = 0;
    for (const auto& c : object->components()) {
        if (!component.empty() && c->type().name != component) continue;
        const MethodInfo* m = c->type().findMethod(method);
        if (!m) continue;
        // One component that cannot take the argument fails the whole check, even if an earlier
        // one fitted.
        if (!argFits(m->argument, given))
            return str(c->type().name, ".", method, " of ", object->path(), " takes ",
                       argKindName(m->argument), ", the call gives ", argKindName(given));
        ++reached;
    }
    if (reached > 0) return "";
    std::string who = component.empty() ? "no component" : "no " + component;
    return str(who, " of ", object->path(), " exposes \"", method, "\"");
}

std::string checkAll(const std::vector<UICall>& calls, const std::string& name) {
    // The index counts from zero: a fault in the second call of "onClick" reads "onClick[1]: ...".
    for (size_t i = 0; i < calls.size(); ++i)
        if (std::string e = calls[i].check(); !e.empty()) return str(name, "[", i, "]: ", e);
    return "";
}

void invokeAll(const std::vector<UICall>& calls, const SceneObject& from) {
    // A call may change the list's owner (even destroy it): copy the calls first.
    std::vector<UICall> copy = calls;
    for (const auto& c : copy) c.invoke(from);
}

}  // namespace iw
