/*
 * Gives components their services by forwarding to the owning object's scene and world, through
 * which the clock, log and scheduler are reached. The accessors follow owner unchecked, and owner
 * is null until an engine class sets it, so a derived constructor must not use them. Starting a
 * sequence or scheduling a call is refused once destruction has begun; stopping and cancelling are
 * not.
 */
#include "engine/core/component.h"

#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"

#include <utility>

namespace iw {

// Handles share the anchor and may outlive the component; clearing it makes them read as empty.
Component::~Component() { anchorPtr->component = nullptr; }

void Component::setEnabled(bool on) {
    if (enabledFlag == on) return;
    enabledFlag = on;
    world().updateLiveness(*this);
}

bool Component::isActiveAndEnabled() const { return live; }

Transform& Component::transform() const { return owner->transform(); }
Scene& Component::scene() const { return owner->scene(); }
World& Component::world() const { return owner->scene().world(); }
const Time& Component::time() const { return world().time(); }
Log& Component::log() const { return world().log(); }

SequenceId Component::startSequence(Sequence sequence) {
    // Only the object must be active; a disabled component may still start a sequence.
    if (!owner->activeInHierarchy()) {
        log().error(str("timed sequence not started: ", owner->path(), " is inactive"));
        return 0;
    }
    if (dying) {
        log().error(str("timed sequence not started: ", type().name, " on ", owner->path(),
                        " is being destroyed"));
        return 0;
    }
    World::HookScope hooks(world());
    return world().scheduler().start(*this, std::move(sequence));
}
void Component::stopSequence(SequenceId id) { world().scheduler().stop(*this, id); }
void Component::stopAllSequences() { world().scheduler().stopAll(*this); }

// An interval of 0 marks a single call.
void Component::invoke(std::string_view method, float delay) { invokeRepeating(method, delay, 0); }
void Component::invokeRepeating(std::string_view method, float delay, float interval) {
    if (dying) {
        log().error(str("scheduled call of ", method, " dropped: ", type().name, " on ",
                        owner->path(), " is being destroyed"));
        return;
    }
    world().scheduler().invoke(*this, method, delay, interval);
}
void Component::cancelInvoke(std::string_view method) {
    world().scheduler().cancelInvoke(*this, method);
}
void Component::cancelInvoke() { world().scheduler().cancelAllInvokes(*this); }
bool Component::isInvoking(std::string_view method) const {
    return world().scheduler().isInvoking(*this, method);
}

// True means the method was found, not that arg fitted: a string passed to an int parameter
// arrives as 0.
bool Component::call(std::string_view method, const Arg& arg) {
    const MethodInfo* m = info->findMethod(method);
    if (!m) return false;
    World::HookScope hooks(world());
    m->call(*this, arg);
    return true;
}

}  // namespace iw
