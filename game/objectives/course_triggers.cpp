/*
 * Turns contacts and trigger entries, told apart by the other object's tag, into level outcomes. A
 * loss is written to the shared GameStatus, usually followed by a level check; progress goes to
 * the level manager directly or by message to the scene's GameController object. Components that
 * must act once carry a flag, because touches can repeat before their removal takes effect. The
 * rotation aligner stands apart and has no effect on the level.
 */
#include "game/objectives/course_triggers.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"

namespace {

// Reaches the controller by object name and method name; in a scene without that object nothing
// happens.
void callGameController(iw::Scene& scene, const char* method) {
    if (iw::SceneObject* gc = scene.find("GameController")) gc->sendMessage(method);
}

// The status is written first so that the check already finds the loss. Without a level manager
// only the status changes.
void loseLevel() {
    GameManager::Instance().GameStatus = "Loose";
    if (LevelManager::instance) LevelManager::instance->OnLevelCheck();
}

}  // namespace

void PlayerFall::describe(iw::TypeBuilder& t) {
    t.field("playerHealth", &PlayerFall::playerHealth).field("isGameover", &PlayerFall::isGameover);
}

void PlayerFall::onUpdate() {
    // The bar stays empty in later frames, so the flag keeps the loss from being sent again.
    // Without a bar nothing is watched.
    if (!playerHealth || playerHealth->value() > 0 || isGameover) return;
    isGameover = true;
    GameManager::Instance().GameStatus = "Loose";
    callGameController(scene(), "OnLevelCheck");
}

void hurdle::onContactBegin(const iw::Contact& contact) {
    if (contact.object() && contact.object()->compareTag("Player")) loseLevel();
}

void DestinationChecck::describe(iw::TypeBuilder& t) {
    t.field("isReached", &DestinationChecck::isReached);
}

void DestinationChecck::onContactBegin(const iw::Contact& contact) {
    if (!contact.object() || !contact.object()->compareTag("Player") || isReached) return;
    isReached = true;
    // With the flag and the disabled box, a further contact cannot count while the object waits
    // for removal.
    if (auto* box = object().getComponent<iw::BoxCollider>()) box->setEnabled(false);
    callGameController(scene(), "reachedObjective");
    iw::destroy(object());
}

void Checkpoints::onTriggerEnter(iw::Collider& other) {
    log().info("Before Trigger Enter");
    if (!other.object().compareTag("Submarine") || passed) return;
    passed = true;
    if (LevelManager* level = LevelManager::instance.get()) {
        // The count drops before the check, so the check sees the new number.
        level->Objectives -= 1;
        level->OnLevelCheck();
    }
    log().info("Submarine Trigger Enter");
    iw::destroy(object());
}

void LevelFailTrigger::describe(iw::TypeBuilder& t) {
    t.field("Image", &LevelFailTrigger::Image)
        .field("shootButton", &LevelFailTrigger::shootButton)
        .field("Crosshairs", &LevelFailTrigger::Crosshairs)
        .field("isNotify", &LevelFailTrigger::isNotify)
        .method("RemoveImage", &LevelFailTrigger::RemoveImage);
}

void LevelFailTrigger::onStart() {
    for (auto& c : Crosshairs)
        if (c) c->setEnabled(false);
}

void LevelFailTrigger::onTriggerEnter(iw::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    if (isNotify) {
        // Either object may be unset or carry no image; it is then skipped.
        for (const auto& o : {Image, shootButton}) {
            if (auto* image = o ? o->getComponent<iw::Image>() : nullptr) image->setEnabled(true);
        }
        for (auto& c : Crosshairs)
            if (c) c->setEnabled(true);
        // The call is made by name, so RemoveImage must keep the name it is registered under in
        // describe.
        invoke("RemoveImage", 5);
    } else {
        log().info("here in trigger");
        loseLevel();
    }
}

void LevelFailTrigger::RemoveImage() {
    // Only Image is switched off here; shootButton and Crosshairs are left as they are.
    if (Image) Image->setActive(false);
    if (auto* box = object().getComponent<iw::BoxCollider>()) box->setEnabled(false);
}

void gameover::onTriggerEnter(iw::Collider& other) {
    if (other.object().compareTag("Submarine")) GameManager::Instance().GameStatus = "Loose";
}

void EnemyWin::onTriggerEnter(iw::Collider& other) {
    log().info("Trigger for Enemy done");
    if (other.object().compareTag("Enemy")) loseLevel();
}

void DisableTrigger::describe(iw::TypeBuilder& t) { t.field("cube", &DisableTrigger::cube); }

void Rotation::describe(iw::TypeBuilder& t) { t.field("_rotate", &Rotation::_rotate); }

void Rotation::onUpdate() {
    if (!_rotate) return;
    auto* body = object().getComponent<iw::RigidBody>();
    if (!body) return;
    iw::Vec3 v = body->velocity();
    // A body almost at rest has no direction to face, so it keeps its last rotation.
    if (glm::length(v) > iw::kEpsilon) transform().setRotation(iw::lookRotation(v));
}

// While contact holds, the rotation is left to the physics instead of being overwritten from the
// velocity.
void Rotation::onContactBegin(const iw::Contact&) { _rotate = false; }
void Rotation::onContactEnd(const iw::Contact&) { _rotate = true; }
