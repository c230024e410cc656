/*
 * Keeps a dense list of enabled animators and steps them once per call of animate. Each animator
 * stores its own index, so leaving swaps the last entry into the gap and rewrites that entry's
 * index.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace iw {

void AnimationSystem::join(Animator& a, int32_t& slot) {
    if (slot >= 0) return;
    slot = int32_t(live.size());
    live.push_back(&a);
    slots.push_back(&slot);
}

void AnimationSystem::leave(int32_t& slot) {
    if (slot < 0) return;
    size_t at = size_t(slot);
    live[at] = live.back();
    slots[at] = slots.back();
    *slots[at] = int32_t(at);
    live.pop_back();
    slots.pop_back();
    // Last, because the moved entry may be this very slot.
    slot = -1;
}

void AnimationSystem::animate() {
    float dt = world().time().delta;
    // Hooks of one animator may disable others: each step checks that its animator is live.
    walking.assign(live.begin(), live.end());
    // Anchors are gathered before the first step, since a hook may destroy an animator still
    // waiting in the copied list.
    anchors.clear();
    for (Animator* a : walking) anchors.push_back(a->anchor());
    for (size_t i = 0; i < walking.size(); ++i) {
        if (!anchors[i]->component || walking[i]->liveSlot < 0) continue;
        walking[i]->evaluate(dt);
    }
}

void registerAnimTypes(TypeRegistry& types) { types.add<Animator>(); }

}  // namespace iw
