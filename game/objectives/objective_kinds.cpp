/*
 * Decides when each kind of objective is met: by nearness, by an unbroken look, by kills, by kills
 * while an ally survives, or by collected items. Kills arrive as named events and items through
 * UpdateProgress, while distance and look are measured afresh at each check. These handlers move
 * only counts and flags, so a completion takes effect at the next CheckProgress, mostly through
 * the base class. The ally rescue differs: it plays its completion itself, keeps watching the
 * ally, and reports a loss straight to the game status and level manager.
 */
#include "game/objectives/objective_kinds.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/project.h"
#include "engine/ui/slider.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/objectives/collectable.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"

namespace {

// Null without a character or while it has no current controller, so callers must test the result.
iw::SceneObject* playerObject() {
    Character* character = Character::Instance();
    return character ? character->currentController.get() : nullptr;
}

}  // namespace

namespace QuestSystem {

void LocationObjectives::describe(iw::TypeBuilder& t) {
    QuestObjective::describe(t);
    t
        .field("targetLocation", &LocationObjectives::targetLocation)
        .field("detectionDistance", &LocationObjectives::detectionDistance);
}

void LocationObjectives::CheckProgress() {
    player = iw::Ref<iw::SceneObject>(playerObject());
    if (player && targetLocation) {
        const float d = glm::distance(targetLocation->position(), player->transform().position());
        // The limit itself counts: with a detectionDistance of 5, a distance of 5 completes and
        // 5.1 does not. The flag is rewritten at each check, but keeps its value while the player
        // or the target is missing.
        isComplete = d <= detectionDistance;
    }
    QuestObjective::CheckProgress();
}

}  // namespace QuestSystem

void TimedObjective::describe(iw::TypeBuilder& t) {
    QuestObjective::describe(t);
    t
        .field("totalPragress", &TimedObjective::totalPragress)
        .field("currentTime", &TimedObjective::currentTime)
        .field("lookDistance", &TimedObjective::lookDistance);
}

void TimedObjective::onCreate() {
    if (auto* project = world().service<iw::Project>())
        interactiveLayer = project->layerMask("Interactive Objs");
    // An empty mask selects no layer, so the look ray would find nothing and the time could not
    // build up.
    if (interactiveLayer == 0) log().error("TimedObjective: the layer \"Interactive Objs\" is not named");
    refreshViewer();
}

// The player and the camera are read again at every check: the player's object changes with
// its form, and a camera may come after this objective.
void TimedObjective::refreshViewer() {
    player = iw::Ref<iw::SceneObject>(playerObject());
    iw::Camera* main = iw::Camera::main(world());
    // Without a main camera the reference is cleared, and CheckProgress then treats the look as
    // broken.
    cam = main ? iw::Ref<iw::Transform>(main->transform()) : iw::Ref<iw::Transform>();
}

void TimedObjective::CheckProgress() {
    // Once complete, the steps below do not run again, so the object is freed only once.
    if (isComplete) return;
    refreshViewer();
    // The distance is only logged; completion depends on the look alone.
    if (player)
        log().info(iw::str(glm::distance(transform().position(), player->transform().position())));
    auto* physics = world().service<iw::PhysicsWorld>();
    std::optional<iw::RaycastHit> hit;
    if (cam && physics)
        hit = physics->raycast(cam->position(), cam->forward(), lookDistance, interactiveLayer);
    if (hit) {
        // Each check adds one frame's time, so the total is in seconds when checks come once per
        // frame. With totalPragress 3 and frames of 0.5 s, the sixth hit in a row completes it; a
        // single miss before that starts again from 0.
        if (currentTime <= totalPragress) currentTime += time().delta;
        // The object hit last is the one freed, even if the look passed from one interactive
        // object to another without a gap.
        objectiveObject = iw::Ref<iw::Transform>(hit->object->transform());
    } else {
        currentTime = 0;
    }
    log().info(iw::str(currentTime));
    isComplete = currentTime >= totalPragress;
    // With a totalPragress of 0 the first check completes without a hit, so there may be no object
    // to free.
    if (isComplete && objectiveObject) {
        if (auto* animator = objectiveObject->object().getComponent<iw::Animator>()) {
            animator->setBool("Rescued", true);
            // Detached from its parent, the rescued object no longer moves or goes inactive along
            // with it.
            objectiveObject->object().setParent(nullptr);
        }
    }
    QuestObjective::CheckProgress();
}

void KillEnemyObjective::describe(iw::TypeBuilder& t) {
    QuestObjective::describe(t);
    t
        .field("killAmount", &KillEnemyObjective::killAmount)
        .field("currentKill", &KillEnemyObjective::currentKill)
        .method("OnEnemyKilled", &KillEnemyObjective::OnEnemyKilled)
        .method("ObjectiveFailed", &KillEnemyObjective::ObjectiveFailed);
}

// Listening is tied to being enabled: kills announced while the objective is disabled are not
// counted.
void KillEnemyObjective::onEnable() { EventManager::StartListening("EnemyKilled", *this, "OnEnemyKilled"); }
void KillEnemyObjective::onDisable() { EventManager::StopListening("EnemyKilled", *this, "OnEnemyKilled"); }

void KillEnemyObjective::OnEnemyKilled() {
    currentKill += 1;
    UpdateProgress();
}

// Evaluated only when a kill arrives: with a killAmount of 3 the third kill sets the flag, and the
// next CheckProgress passes it to the base class.
void KillEnemyObjective::UpdateProgress() { isComplete = currentKill >= killAmount; }

void KillEnemyObjective::CheckProgress() {
    // A failed objective stays out of the base check, so kills that still arrive cannot complete
    // it.
    if (!isFailed) QuestObjective::CheckProgress();
}

void RescueAlly::describe(iw::TypeBuilder& t) {
    QuestObjective::describe(t);
    t
        .field("killAmount", &RescueAlly::killAmount)
        .field("currentKill", &RescueAlly::currentKill)
        .field("Ally", &RescueAlly::Ally)
        .field("allyHealthBar", &RescueAlly::allyHealthBar)
        .method("OnEnemyKilled", &RescueAlly::OnEnemyKilled)
        .method("OnAllyKilled", &RescueAlly::OnAllyKilled)
        .method("ObjectiveFailed", &RescueAlly::ObjectiveFailed);
}

void RescueAlly::onEnable() {
    EventManager::StartListening("EnemyKilled", *this, "OnEnemyKilled");
    EventManager::StartListening("AllyKilled", *this, "OnAllyKilled");
}

void RescueAlly::onDisable() {
    EventManager::StopListening("EnemyKilled", *this, "OnEnemyKilled");
    EventManager::StopListening("AllyKilled", *this, "OnAllyKilled");
    // The bar may be the character's shared one, so it is hidden rather than left showing this
    // ally's health.
    if (iw::Slider* slider = bar()) slider->object().setActive(false);
}

void RescueAlly::onStart() {
    QuestObjective::onStart();
    if (!Ally) {
        log().error("RescueAlly " + object().path() + " has no ally to protect");
    } else {
        // The attackers placed below the objective go for the ally first.
        for (AIBattleShip* ai : object().getComponentsInChildren<AIBattleShip>(true)) {
            BattleShip* ship = ai->battleShip.get();
            // Ships of other types below the objective, and controllers without a ship, keep the
            // targets they have.
            if (ship && ship->Type == BattleShip::ShipType::Enemy) ai->SetDefualtTarget(Ally->transform());
        }
    }
    iw::Slider* slider = bar();
    // With the maximum at the starting health, CurrentHealth can go to the slider unscaled: for a
    // start of 200, a value of 50 is a quarter of the maximum.
    if (Health* health = allyHealth(); health && slider) slider->setMaxValue(health->StartingHealth());
}

Health* RescueAlly::allyHealth() const {
    return Ally ? Ally->getComponentInChildren<Health>(true) : nullptr;
}

// The objective's own bar comes first, then the character's. The result is null when neither
// exists, so each caller tests it.
iw::Slider* RescueAlly::bar() const {
    if (allyHealthBar) return allyHealthBar.get();
    Character* character = Character::Instance();
    return character ? character->allyHealthSlider.get() : nullptr;
}

// Once the ally is lost no kill can meet the objective: the ally's own death may also be
// announced as a kill.
void RescueAlly::OnEnemyKilled() {
    if (isFailed) return;
    currentKill += 1;
    UpdateProgress();
}

// Failure outranks the kill count, however many kills were made before the ally was lost.
void RescueAlly::UpdateProgress() { isComplete = !isFailed && currentKill >= killAmount; }

void RescueAlly::CheckProgress() {
    Health* health = allyHealth();
    if (iw::Slider* slider = bar()) {
        slider->object().setActive(true);
        if (health) slider->setValue(health->CurrentHealth());
    }
    // Health is polled besides listening for "AllyKilled", so a death that raises no event still
    // fails the objective.
    if (health && health->CurrentHealth() <= 0 && !isFailed) OnAllyKilled();
    // Met, it stays on: the ally lost within the level's result window still loses the level.
    if (isComplete && !isFailed) playCompletion();
}

void RescueAlly::OnAllyKilled() {
    // The event and the health poll can both report the same death; only the first gets through.
    if (isFailed) return;
    ObjectiveFailed();
}

// Losing the ally loses the level even inside the result window of a completion: the level
// flow reads the outcome when the window ends.
void RescueAlly::ObjectiveFailed() {
    // Flags and status are set before the level check, so whatever it reads already shows the
    // loss.
    isFailed = true;
    isComplete = false;
    GameManager::Instance().GameStatus = "Loose";
    if (LevelManager* level = LevelManager::instance.get()) level->OnLevelCheck();
}

namespace QuestSystem {

void CollectionObjectives::describe(iw::TypeBuilder& t) {
    QuestObjective::describe(t);
    t
        .field("collectionAmount", &CollectionObjectives::collectionAmount)
        .field("currentAmount", &CollectionObjectives::currentAmount)
        .field("verb", &CollectionObjectives::verb)
        .field("itemToCollect", &CollectionObjectives::itemToCollect)
        .field("checkPoints", &CollectionObjectives::checkPoints)
        .method("UpdateProgress", &CollectionObjectives::UpdateProgress)
        .method("ObjectiveFailed", &CollectionObjectives::ObjectiveFailed);
}

void CollectionObjectives::UpdateProgress() {
    currentAmount += 1;
    // The comparison keeps the objective complete if more items come in: with a collectionAmount
    // of 5, the fifth completes it and a sixth leaves it complete.
    isComplete = currentAmount >= collectionAmount;
}

void CollectionObjectives::CheckProgress() {
    // After a failure the tally can still rise, but the base class no longer gets to act on it.
    if (!isFailed) QuestObjective::CheckProgress();
}

// Gives the bare tally, such as 2/5, without the verb or the item name.
std::string CollectionObjectives::ToString() const {
    return std::to_string(currentAmount) + "/" + std::to_string(collectionAmount);
}

}  // namespace QuestSystem

void Location::describe(iw::TypeBuilder& t) {
    t.field("worldCord3D", &Location::worldCord3D)
        .field("worldCord2D", &Location::worldCord2D)
        .field("zone", &Location::zone);
}
