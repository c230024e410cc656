/*
 * Handles a target's destruction in one pass: effects and interface first, then colliders and
 * parent, and last the event that kill-counting objectives listen for.
 */
#include "game/objectives/quest_target.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/slider.h"
#include "game/session/all_ref.h"
#include "game/session/event_manager.h"
#include "game/session/shared_players.h"

void QuestTarget::describe(iw::TypeBuilder& t) {
    t.field("marker", &QuestTarget::marker)
        .field("sinkTime", &QuestTarget::sinkTime)
        .method("Sunk", &QuestTarget::Sunk);
}

void QuestTarget::Die() {
    // Further calls end here, so one target counts as one kill.
    if (down) return;
    down = true;
    log().info("Quest target destroyed - " + object().name);
    if (EffectsManager* effects = EffectsManager::Instance())
        effects->PlayEffect(effects->explosionEffect, transform().position());
    if (marker) marker->setActive(false);
    if (AllRef* refs = AllRef::instance(); refs && refs->EnemyHealthSlider)
        refs->EnemyHealthSlider->object().setActive(false);
    for (auto* c : object().getComponentsInChildren<iw::Collider>(true)) c->setEnabled(false);
    // Free of its objective, which switches itself off once met, it sinks out of sight.
    object().setParent(nullptr);
    // Looked up by the name registered in describe; both must change together.
    invoke("Sunk", sinkTime);
    // Raised after the unparenting, so an objective completed by this kill cannot switch the
    // sinking target off with itself.
    EventManager::TriggerEvent("EnemyKilled");
}

void QuestTarget::Sunk() { object().setActive(false); }
