#include "engine/core/scheduler.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <algorithm>

namespace iw {

namespace {
// Frame times summed in floating point drift by a hair; a wait this close to due is due.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void Scheduler::invoke(Component& owner, std::string_view method, double delay, double interval) {
    if (!owner.type().findMethod(method)) {
        world.log().error(str("scheduled call of unknown method ", method, " on ",
                              owner.type().name));
        return;
    }
    calls.push_back({&owner, std::string(method), world.time().time + std::max(0.0, delay),
                     interval, world.time().frame});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view method) {
    for (auto& c : calls)
        if (c.owner == &owner && c.method == method) c.dead = true;
}

void Scheduler::cancelAllInvokes(const Component& owner) {
    for (auto& c : calls)
        if (c.owner == &owner) c.dead = true;
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
    return std::any_of(calls.begin(), calls.end(), [&](const Call& c) {
        return !c.dead && c.owner == &owner && c.method == method;
    });
}

SequenceId Scheduler::start(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return 0;
    auto entry = std::make_unique<Running>(Running{&owner, nextId++, std::move(sequence)});
    Running& r = *entry;
    sequences.push_back(std::move(entry));
    SequenceId id = r.id;
    if (!step(r)) r.dead = true;
    sweep();
    return id;
}

void Scheduler::stop(const Component& owner, SequenceId id) {
    for (auto& r : sequences)
        if (r->owner == &owner && r->id == id) r->dead = true;
    sweep();
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& r : sequences)
        if (r->owner == &owner) r->dead = true;
    sweep();
}

size_t Scheduler::runningSequences() const {
    return std::count_if(sequences.begin(), sequences.end(), [](auto& r) { return !r->dead; });
}

void Scheduler::forget(const Component& owner) {
    cancelAllInvokes(owner);
    stopAll(owner);
}

void Scheduler::tick() {
    ++depth;
    runCalls();
    runSequences();
    --depth;
    std::erase_if(calls, [](const Call& c) { return c.dead; });
    sweep();
}

void Scheduler::runCalls() {
    const Time& t = world.time();
    size_t n = calls.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access: a called method may schedule more calls and grow the vector.
        if (calls[i].dead || calls[i].frame >= t.frame || t.time + kTimeSlack < calls[i].due)
            continue;
        Component* owner = calls[i].owner;
        std::string method = calls[i].method;
        if (calls[i].interval > 0) {
            calls[i].due += calls[i].interval;
        } else {
            calls[i].dead = true;
        }
        owner->call(method);
    }
}

void Scheduler::runSequences() {
    size_t n = sequences.size();
    for (size_t i = 0; i < n; ++i) {
        Running& r = *sequences[i];
        if (r.dead || !due(r)) continue;
        if (!step(r)) r.dead = true;
    }
}

bool Scheduler::due(Running& r) const {
    const Time& t = world.time();
    const WaitState& w = r.sequence.waitState();
    if (t.frame <= w.frame) return false;
    switch (w.kind) {
    case WaitState::Kind::Frame: return true;
    case WaitState::Kind::Seconds: return t.time + kTimeSlack >= w.resumeAt;
    case WaitState::Kind::Until: return w.condition();
    case WaitState::Kind::None: return true;
    }
    return true;
}

bool Scheduler::step(Running& r) {
    r.resuming = true;
    ++depth;
    r.sequence.resume();
    --depth;
    r.resuming = false;
    if (auto error = r.sequence.error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            world.log().error(str("timed sequence of ", r.owner->type().name, " failed: ", e.what()));
        } catch (...) {
            world.log().error(str("timed sequence of ", r.owner->type().name, " failed"));
        }
        return false;
    }
    if (r.sequence.done()) return false;
    WaitState& w = r.sequence.waitState();
    w.frame = world.time().frame;
    if (w.kind == WaitState::Kind::Seconds) w.resumeAt = world.time().time + w.seconds;
    return true;
}

void Scheduler::sweep() {
    // A coroutine frame may not be destroyed while it runs; ended entries wait for the
    // outermost resume to return.
    if (depth > 0) return;
    std::erase_if(sequences, [](const auto& r) { return r->dead && !r->resuming; });
}

}  // namespace iw
