/*
 * Filters trigger entries by tag and the once flag, then calls the named method on the components
 * of the target, or of its own object when no target is set. checkBindings() looks the same method
 * up without calling it, so a bad binding can be reported before anything enters.
 */
#include "engine/physics/trigger_call.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace iw {

void TriggerCall::describe(TypeBuilder& t) {
    t.field("tag", &TriggerCall::tag)
        .field("target", &TriggerCall::target)
        .field("method", &TriggerCall::method)
        .field("once", &TriggerCall::once)
        .checkBindings(&TriggerCall::checkBindings);
}

std::string TriggerCall::checkBindings() const {
    const SceneObject& to = target ? *target : object();
    for (const auto& c : to.components())
        if (const MethodInfo* m = c->type().findMethod(method)) {
            // The first component that has the method decides the result; an empty string means
            // the binding is good.
            if (m->argument == ArgKind::None) return "";
            return str(c->type().name, ".", method, " of ", to.path(), " takes ",
                       argKindName(m->argument), ", a trigger passes no argument");
        }
    return str("nothing on ", to.path(), " has a method \"", method, "\"");
}

void TriggerCall::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(tag) || (once && calls > 0)) return;
    SceneObject& to = target ? *target : object();
    bool reached = false;
    for (auto& c : to.components())
        if (!c->destroyed() && c->call(method)) reached = true;
    // Counted even when no component was reached, so with once set a wrong method name logs its
    // error a single time.
    ++calls;
    if (!reached)
        log().error(str("TriggerCall on ", object().path(), ": nothing on ", to.path(),
                        " has a method \"", method, "\""));
}

}  // namespace iw
