/*
 * Handles a target's death: effect, marker, colliders and objective count are dealt with at once,
 * while a coroutine sinks the object over the following frames and then switches it off.
 */
#include "game/naval/target_raft.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

void TargetRaft::describe(iw::TypeBuilder& t) {
    t.field("marker", &TargetRaft::marker).field("sinkTime", &TargetRaft::sinkTime);
}

void TargetRaft::Die() {
    // A second death call during the sinking would otherwise take another objective step.
    if (down) return;
    down = true;
    log().info("Target destroyed - " + object().name);
    if (EffectsManager* effects = EffectsManager::Instance())
        effects->PlayEffect(effects->explosionEffect, transform().position());
    if (marker) marker->setActive(false);
    for (auto* c : object().getComponentsInChildren<iw::Collider>(true)) c->setEnabled(false);
    startSequence(Sink());
    // One target, one objective step, counted here as a controller counts its kill.
    if (LevelManager* level = LevelManager::instance.get()) {
        level->Objectives -= 1;
        level->OnLevelCheck();
    }
}

iw::Sequence TargetRaft::Sink() {
    const float start = float(time().time);
    const iw::Vec3 from = transform().position();
    while (float(time().time) - start < sinkTime) {
        // t runs from 0 towards 1: with a sinkTime of 2, after 1 s it is 0.5 and the raft is 1.5
        // units down.
        const float t = (float(time().time) - start) / sinkTime;
        transform().setPosition(from - iw::Vec3(0, 3 * t, 0));
        co_await iw::NextFrame{};
    }
    object().setActive(false);
}
