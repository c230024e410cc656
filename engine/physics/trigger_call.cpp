#include "engine/physics/trigger_call.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace iw {

void TriggerCall::describe(TypeBuilder& t) {
    t.field("tag", &TriggerCall::tag)
        .field("target", &TriggerCall::target)
        .field("method", &TriggerCall::method)
        .field("once", &TriggerCall::once);
}

void TriggerCall::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(tag) || (once && calls > 0)) return;
    SceneObject& to = target ? *target : object();
    bool reached = false;
    for (auto& c : to.components())
        if (!c->destroyed() && c->call(method)) reached = true;
    ++calls;
    if (!reached)
        log().error(str("TriggerCall on ", object().path(), ": nothing on ", to.path(),
                        " has a method \"", method, "\""));
}

}  // namespace iw
