// The world's scheduled calls (methods by name, after a delay or repeating) and running timed
// sequences, each owned by one component. Both are resumed after the frame's onUpdate hooks.
// Each component's own entries are also listed by owner, so cancelling, stopping and
// forgetting cost what that component has scheduled, not what the whole game has.
#pragma once

#include "engine/core/sequence.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw {

class Component;
class World;

class Scheduler {
public:
    explicit Scheduler(World& world) : world(world) {}

    void invoke(Component& owner, std::string_view method, double delay, double interval);
    void cancelInvoke(const Component& owner, std::string_view method);
    void cancelAllInvokes(const Component& owner);
    bool isInvoking(const Component& owner, std::string_view method) const;

    SequenceId start(Component& owner, Sequence sequence);
    void stop(const Component& owner, SequenceId id);
    void stopAll(const Component& owner);
    size_t runningSequences() const;

    // Due calls first, then sequences; entries added meanwhile wait for the next tick.
    void tick();
    // The component is going away: drop its calls and sequences.
    void forget(const Component& owner);

private:
    struct Call {
        Component* owner;
        std::string method;
        double due;
        double interval;  // 0 or less: once
        uint64_t frame;   // scheduled in this frame; runs in a later one
        bool dead = false;
    };
    struct Running {
        Component* owner;
        SequenceId id;
        Sequence sequence;
        bool dead = false;
        bool resuming = false;
    };

    // The live entries of one component.
    struct Owned {
        std::vector<Call*> calls;
        std::vector<Running*> sequences;
    };

    Owned* ownedBy(const Component& owner);
    const Owned* ownedBy(const Component& owner) const;
    void end(Call& c);
    void end(Running& r);
    void dropIfEmpty(const Component* owner);
    void runCalls();
    void runSequences();
    // Resumes once; returns false when the sequence has ended.
    bool step(Running& r);
    bool due(Running& r) const;
    void sweepIfMostlyEnded();
    void sweep();

    World& world;
    std::vector<std::unique_ptr<Call>> calls;
    std::vector<std::unique_ptr<Running>> sequences;
    std::unordered_map<const Component*, Owned> owned;
    size_t ended = 0;  // dead entries not yet swept
    SequenceId nextId = 1;
    int depth = 0;  // resumes and ticks in progress
};

}  // namespace iw
