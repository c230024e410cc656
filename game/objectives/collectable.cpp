/*
 * Carries out what happens when a placed item is taken. At creation an item looks up its hierarchy
 * for a collection objective and keeps the reference; PickUp later reports one item to it and
 * removes the item. The ammunition pick-up stays out of that path and raises an event instead.
 * Nothing here detects the touch itself: PickUp is registered by name for scene data to call.
 */
#include "game/objectives/collectable.h"

#include "engine/core/world.h"
#include "game/objectives/objective_kinds.h"
#include "game/session/event_manager.h"

namespace {

using QuestSystem::CollectionObjectives;

iw::Ref<CollectionObjectives> objectiveAbove(iw::SceneObject& item) {
    return iw::Ref<CollectionObjectives>(item.getComponentInParent<CollectionObjectives>(true));
}

// An item meant to count but placed outside any objective only disappears; the log says so.
void count(iw::Component& item, bool isObjective, const iw::Ref<CollectionObjectives>& objective) {
    if (!isObjective) return;
    // This only moves the tally and the completion flag; the objective acts on them in its own
    // CheckProgress.
    if (objective) objective->UpdateProgress();
    else item.log().error("Pick-up " + item.object().path() + " has no collection objective above it");
}

}  // namespace

void Collectable::describe(iw::TypeBuilder& t) {
    t.field("isPlayer", &Collectable::isPlayer)
        .field("id", &Collectable::id)
        .field("speedLimit", &Collectable::speedLimit)
        .field("isObjective", &Collectable::isObjective)
        .method("PickUp", &Collectable::PickUp);
}

void Collectable::onCreate() { objectiveScript = objectiveAbove(object()); }

// No taken flag is kept, so an item that is reactivated counts again at its next pick-up.
void Collectable::PickUp() {
    count(*this, isObjective, objectiveScript);
    object().setActive(false);
}

void Killable::describe(iw::TypeBuilder& t) {
    t.field("isObjective", &Killable::isObjective).method("PickUp", &Killable::PickUp);
}

void Killable::onCreate() { objectiveScript = objectiveAbove(object()); }

void Killable::PickUp() {
    count(*this, isObjective, objectiveScript);
    iw::destroy(object());
}

void AmmoPickUp::describe(iw::TypeBuilder& t) { t.method("PickUp", &AmmoPickUp::PickUp); }

void AmmoPickUp::PickUp() {
    if (taken) return;
    // Set before the event, so a listener that calls PickUp again cannot raise it twice. Nothing
    // resets it: a reactivated crate stays spent.
    taken = true;
    EventManager::TriggerEvent("AmmoPick");
    object().setActive(false);
}

void Player::describe(iw::TypeBuilder& t) {
    t.field("appleCount", &Player::appleCount)
        .field("stoneCount", &Player::stoneCount)
        .field("woodCount", &Player::woodCount)
        .field("hasHammer", &Player::hasHammer)
        .field("hasHome", &Player::hasHome)
        .field("footStepSound", &Player::footStepSound)
        .field("hitSound", &Player::hitSound)
        .field("playerDeath", &Player::playerDeath)
        .field("Axe", &Player::Axe)
        .method("GetHammerAndHome", &Player::GetHammerAndHome)
        .method("OnItemConsumed", &Player::OnItemConsumed)
        .method("FillInVentory", &Player::FillInVentory);
}
