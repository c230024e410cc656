/*
 * Runs named method calls and coroutine sequences against the world's clock. The two main lists
 * own the entries, while a map keeps plain pointers to the live ones by component. Ending an entry
 * marks it dead and unlinks it from its component at once, but sweep frees it later, when no tick
 * or resume is in progress. References and indexes therefore stay valid while called code
 * schedules, cancels or stops entries.
 */
#include "engine/core/scheduler.h"

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <algorithm>

namespace iw {

void Scheduler::invoke(Component& owner, std::string_view method, double delay, double interval) {
    if (!owner.type().findMethod(method)) {
        world.log().error(str("scheduled call of unknown method ", method, " on ",
                              owner.type().name));
        return;
    }
    // A negative delay counts as zero. The current frame is stored too, so even a zero delay runs
    // no earlier than the next frame.
    calls.push_back(std::make_unique<Call>(Call{&owner, std::string(method),
                                                world.time().time + std::max(0.0, delay),
                                                interval, world.time().frame}));
    owned[&owner].calls.push_back(calls.back().get());
}

Scheduler::Owned* Scheduler::ownedBy(const Component& owner) {
    auto it = owned.find(&owner);
    return it == owned.end() ? nullptr : &it->second;
}

const Scheduler::Owned* Scheduler::ownedBy(const Component& owner) const {
    auto it = owned.find(&owner);
    return it == owned.end() ? nullptr : &it->second;
}

// The dead flag keeps an entry from being counted twice in ended. The closing sweep may free c, so
// callers must not touch it after this returns.
void Scheduler::end(Call& c) {
    if (c.dead) return;
    c.dead = true;
    ++ended;
    if (Owned* o = ownedBy(*c.owner)) std::erase(o->calls, &c);
    dropIfEmpty(c.owner);
    sweepIfMostlyEnded();
}

void Scheduler::end(Running& r) {
    if (r.dead) return;
    r.dead = true;
    ++ended;
    // The coroutine goes at once unless it is the one running; its entry waits for a sweep.
    if (!r.resuming) r.sequence = Sequence();
    if (Owned* o = ownedBy(*r.owner)) std::erase(o->sequences, &r);
    dropIfEmpty(r.owner);
    sweepIfMostlyEnded();
}

// With 100 entries in both lists, 65 ended ones trigger a sweep (65 > 50); with 200 they do not
// (65 < 100).
void Scheduler::sweepIfMostlyEnded() {
    // Ended entries are swept once a frame; many ended between frames are swept sooner, at a
    // cost spread over the ends that made them.
    if (ended > 64 && ended > (calls.size() + sequences.size()) / 2) sweep();
}

void Scheduler::dropIfEmpty(const Component* owner) {
    auto it = owned.find(owner);
    if (it != owned.end() && it->second.calls.empty() && it->second.sequences.empty())
        owned.erase(it);
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view method) {
    Owned* o = ownedBy(owner);
    if (!o) return;
    // Matches are collected first because end erases from o->calls and may drop the whole Owned
    // record, which would break a direct loop.
    std::vector<Call*> named;
    for (Call* c : o->calls)
        if (c->method == method) named.push_back(c);
    for (Call* c : named) end(*c);
}

void Scheduler::cancelAllInvokes(const Component& owner) {
    Owned* o = ownedBy(owner);
    if (!o) return;
    // Walks a copy, since each end shrinks the original list and the last one removes it.
    for (Call* c : std::vector<Call*>(o->calls)) end(*c);
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
    const Owned* o = ownedBy(owner);
    return o && std::any_of(o->calls.begin(), o->calls.end(),
                            [&](const Call* c) { return c->method == method; });
}

// The sequence runs up to its first wait inside this call. An invalid sequence gives id 0, which
// no entry uses because ids count from 1.
SequenceId Scheduler::start(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return 0;
    auto entry = std::make_unique<Running>(Running{&owner, nextId++, std::move(sequence)});
    Running& r = *entry;
    sequences.push_back(std::move(entry));
    owned[&owner].sequences.push_back(&r);
    // Copied before end, which may sweep and free r.
    SequenceId id = r.id;
    if (!step(r)) end(r);
    return id;
}

void Scheduler::stop(const Component& owner, SequenceId id) {
    if (Owned* o = ownedBy(owner)) {
        auto it = std::find_if(o->sequences.begin(), o->sequences.end(),
                               [&](const Running* r) { return r->id == id; });
        if (it != o->sequences.end()) end(**it);
    }
}

void Scheduler::stopAll(const Component& owner) {
    Owned* o = ownedBy(owner);
    if (!o) return;
    for (Running* r : std::vector<Running*>(o->sequences)) end(*r);
}

size_t Scheduler::runningSequences() const {
    return std::count_if(sequences.begin(), sequences.end(), [](auto& r) { return !r->dead; });
}

// Entries hold a raw pointer to their owner, so this has to run before the component is freed.
void Scheduler::forget(const Component& owner) {
    cancelAllInvokes(owner);
    stopAll(owner);
}

// The raised depth holds back every sweep until both walks are over, including those asked for by
// ending entries.
void Scheduler::tick() {
    ++depth;
    runCalls();
    runSequences();
    --depth;
    sweep();
}

void Scheduler::runCalls() {
    const Time& t = world.time();
    size_t n = calls.size();
    for (size_t i = 0; i < n; ++i) {
        // Index access: a called method may schedule more calls and grow the list.
        Call& c = *calls[i];
        // A call made in frame 10 is skipped until frame 11 whatever its due time. The slack lets
        // a due time missed by rounding alone still count.
        if (c.dead || c.frame >= t.frame || t.time + kTimeSlack < c.due) continue;
        Component* owner = c.owner;
        std::string method = c.method;
        if (c.interval > 0) {
            // Advances from the due time rather than from now, so the rhythm does not drift. Due
            // at 1.0 with interval 0.5 and the clock at 2.1, it runs once now and becomes due at
            // 1.5, then catches up one run per tick.
            c.due += c.interval;
        } else {
            // Ended before the method runs, so isInvoking no longer counts this entry and the
            // method may schedule itself afresh.
            end(c);
        }
        owner->call(method);
    }
}

void Scheduler::runSequences() {
    size_t n = sequences.size();
    for (size_t i = 0; i < n; ++i) {
        Running& r = *sequences[i];
        if (r.dead || !due(r)) continue;
        if (!step(r)) end(r);
    }
}

bool Scheduler::due(Running& r) const {
    const Time& t = world.time();
    const WaitState& w = r.sequence.waitState();
    // A wait that began in this frame is not looked at, which keeps a sequence from being resumed
    // twice in one frame.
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
    // While this is set, end leaves the coroutine frame alone, so a sequence can stop itself or
    // have its owner forgotten from inside its own body.
    r.resuming = true;
    ++depth;
    r.sequence.resume();
    --depth;
    r.resuming = false;
    // Checked before done, because a coroutine that threw has also reached its final suspend and
    // would otherwise end without a log entry.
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
    // The wait is measured from the moment it begins: WaitSeconds{2} reached at time 5.0 resumes
    // at 7.0.
    if (w.kind == WaitState::Kind::Seconds) w.resumeAt = world.time().time + w.seconds;
    return true;
}

void Scheduler::sweep() {
    // A coroutine frame may not be destroyed while it runs, nor the lists closed up while a
    // tick walks them: ended entries wait for the outermost resume or tick to return.
    if (depth > 0) return;
    std::erase_if(calls, [](const auto& c) { return c->dead; });
    std::erase_if(sequences, [](const auto& r) { return r->dead && !r->resuming; });
    ended = 0;
}

}  // namespace iw
