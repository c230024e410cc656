/*
 * Walks the player through training steps and settles the reward at the end. Steps add themselves
 * to TutorialManager in onCreate; its onUpdate then asks only the current step, which reports back
 * through completeStep when its condition holds. The manager moves on by order number, and running
 * past the last step starts the completion: text, sound, payment and a delayed scene change. The
 * steps' orders must run from 0 without gaps for this to reach the end. GameTutorial works on its
 * own and shares no state with the steps.
 */
#include "game/tutorials/tutorial.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "game/player/input_manager.h"
#include "game/session/event_manager.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "game/session/preferences.h"

#include <algorithm>

namespace {

constexpr int kLastPayingLevel = 9;
constexpr float kSceneChangeDelay = 5;

// Finishes whichever step is current, not the caller as such, so a step should call it only from
// CheckIfHappening, which the manager runs on the current step.
void completeStep() {
    if (TutorialManager* manager = TutorialManager::Instance()) manager->CompleteTutorial();
}

}  // namespace

void Tutorial::describe(iw::TypeBuilder& t) {
    t.field("order", &Tutorial::order)
        .field("explanation", &Tutorial::explanation)
        .field("pointer", &Tutorial::pointer);
}

// Steps register in whatever order their creation runs; `order` decides the sequence.
void Tutorial::onCreate() {
    TutorialManager* manager = TutorialManager::Instance();
    if (!manager) return;
    iw::Ref<Tutorial> self(this);
    // A step must be listed only once, because SetNextTutorial takes the list's size as the number
    // of steps.
    if (std::find(manager->tutorials.begin(), manager->tutorials.end(), self) == manager->tutorials.end())
        manager->tutorials.push_back(self);
}

void MovementTutorial::describe(iw::TypeBuilder& t) {
    Tutorial::describe(t);
    t.field("movementTime", &MovementTutorial::movementTime).field("timer", &MovementTutorial::timer);
}

void MovementTutorial::CheckIfHappening() {
    auto* input = world().service<iw::Input>();
    if (!input) return;
    // Time adds up over separate pushes: with movementTime 2, two pushes of one second finish the
    // step. A diagonal push still adds the frame's time once.
    if (input->axis("Horizontal") > 0 || input->axis("Vertical") > 0) {
        timer += time().delta;
        if (timer >= movementTime) completeStep();
    }
}

void KeyTutorial::describe(iw::TypeBuilder& t) {
    Tutorial::describe(t);
    t.field("keys", &KeyTutorial::keys);
}

void KeyTutorial::CheckIfHappening() {
    if (InputManager* input = InputManager::Instance()) {
        // Removes one entry per check, so the list is used up as the player goes. An action listed
        // twice needs two checks, and a list that starts empty is done at the first.
        auto it = std::find(keys.begin(), keys.end(), input->currentInput);
        if (it != keys.end()) keys.erase(it);
    }
    if (keys.empty()) completeStep();
}

void PickUpTutorial::describe(iw::TypeBuilder& t) {
    Tutorial::describe(t);
    t.field("ammoId", &PickUpTutorial::ammoId)
        .field("picked", &PickUpTutorial::picked)
        .method("OnAmmoPicked", &PickUpTutorial::OnAmmoPicked);
}

// The last argument must match the method name registered in describe. Listening follows the
// enabled state, not the step's turn, so ammo picked up during an earlier step already counts and
// this step then ends at its first check.
void PickUpTutorial::onEnable() { EventManager::StartListening("AmmoPick", *this, "OnAmmoPicked"); }
void PickUpTutorial::onDisable() { EventManager::StopListening("AmmoPick", *this, "OnAmmoPicked"); }

void PickUpTutorial::OnAmmoPicked() {
    picked = true;
    log().info("Ammo Picked");
}

void PickUpTutorial::CheckIfHappening() {
    if (picked) completeStep();
}

void DestroyEnemyShip::describe(iw::TypeBuilder& t) {
    Tutorial::describe(t);
    t.field("EnemyToDestroy", &DestroyEnemyShip::EnemyToDestroy)
        .field("currentEnemies", &DestroyEnemyShip::currentEnemies)
        .method("OnEnemyKilled", &DestroyEnemyShip::OnEnemyKilled);
}

void DestroyEnemyShip::onEnable() { EventManager::StartListening("EnemyKilled", *this, "OnEnemyKilled"); }
void DestroyEnemyShip::onDisable() { EventManager::StopListening("EnemyKilled", *this, "OnEnemyKilled"); }
// Kills count from the moment the step is enabled, even before its turn. With EnemyToDestroy 3 and
// two kills made earlier, one more finishes it.
void DestroyEnemyShip::OnEnemyKilled() { currentEnemies += 1; }

void DestroyEnemyShip::CheckIfHappening() {
    if (currentEnemies >= EnemyToDestroy) completeStep();
}

void TutorialManager::describe(iw::TypeBuilder& t) {
    t.field("expText", &TutorialManager::expText)
        .field("loading", &TutorialManager::loading)
        .field("reward", &TutorialManager::reward)
        .field("Current", &TutorialManager::Current);
}

TutorialManager* TutorialManager::Instance() {
    // The reference is kept between calls and searched for again once it reads empty, as after a
    // scene change.
    if (!_instance) {
        iw::World& world = iw::World::current();
        _instance = iw::Ref<TutorialManager>(world.scene().findFirst<TutorialManager>(true));
        if (!_instance) {
            world.log().error("No Tutorial Manager Instance In The Scene");
            return nullptr;
        }
    }
    return _instance.get();
}

void TutorialManager::onStart() {
    _instance = this;
    // Read before any step can finish, so UpdateLevel can compare against the level the training
    // began with.
    levelAtStart = Preferences::Instance().Level();
    // Relies on the steps having registered in onCreate; without a step of order 0 the sequence
    // does not begin.
    setCurrent(GetTutorialByOrder(0));
    Current = 1;
}

// A lost training is over: no step is done after the loss, so it neither pays nor leaves.
void TutorialManager::onUpdate() {
    if (GameManager::Instance().isLost()) return;
    if (currentTutorial) currentTutorial->CheckIfHappening();
}

// If two steps share an order, the one that registered first is returned.
Tutorial* TutorialManager::GetTutorialByOrder(int order) const {
    for (const auto& t : tutorials)
        if (t && t->order == order) return t.get();
    return nullptr;
}

void TutorialManager::CompleteTutorial() {
    if (currentTutorial) SetNextTutorial(currentTutorial->order + 1);
}

void TutorialManager::SetNextTutorial(int currentOrder) {
    // With 4 steps, finishing order 3 asks for 4, which is above 3, and ends the training. The
    // cast to int keeps an empty list at -1, where an unsigned size would wrap round.
    if (currentOrder > int(tutorials.size()) - 1) {
        CompleteAllTutorials();
        return;
    }
    setCurrent(GetTutorialByOrder(currentOrder));
}

// A missing step leaves the text as it is and stops the sequence.
void TutorialManager::setCurrent(Tutorial* step) {
    // The old pointer goes off before the new one comes on, so two steps may share the same
    // pointer object.
    if (currentTutorial && currentTutorial->pointer) currentTutorial->pointer->setActive(false);
    currentTutorial = iw::Ref<Tutorial>(step);
    if (!step) return;
    setText(step->explanation);
    if (step->pointer) step->pointer->setActive(true);
}

// Runs once: the last step keeps reporting done on later frames.
void TutorialManager::CompleteAllTutorials() {
    if (done) return;
    done = true;
    if (currentTutorial && currentTutorial->pointer) currentTutorial->pointer->setActive(false);
    setText(kCompletedText);
    playCompletion();
    startSequence(CompleteT());
    // Sets paid, so it must come before the reward check below. It also pays at once, not after
    // the delay in CompleteT.
    UpdateLevel();
    if (paid && reward) reward->setActive(true);
}

// The level flow's completion sound, so the end of the training is heard as well as read.
void TutorialManager::playCompletion() {
    LevelManager* level = LevelManager::instance.get();
    // The sound is optional: if the level manager, its source or the clip is missing, completion
    // goes on silently.
    if (!level || !level->SFX_Elements.FXAudioSource || !level->SFX_Elements.LevelCompleteSFX) return;
    level->SFX_Elements.FXAudioSource->playOneShot(level->SFX_Elements.LevelCompleteSFX);
}

iw::Sequence TutorialManager::CompleteT() {
    co_await iw::WaitSeconds{kSceneChangeDelay};
    // The loading object comes on before the scene is asked for, so it can cover the change.
    if (loading) loading->setActive(true);
    if (auto* scenes = world().service<iw::SceneManager>()) scenes->loadScene(std::string("VehicleSelection"));
}

// Pays when the training was the newest unlocked level as it began, whether or not the level
// flow has unlocked the next one in the meantime; the level and the coins land together.
void TutorialManager::UpdateLevel() {
    // Current is 1 after onStart. A stored level of 1 then pays 50 coins and becomes 2, and stays
    // 2 if the level flow has already raised it. A training begun at level 4 pays nothing.
    if (paid || Current != levelAtStart || Current > kLastPayingLevel) return;
    paid = true;
    Preferences& prefs = Preferences::Instance();
    prefs.SetLevelAndCoins(std::max(prefs.Level(), Current + 1), prefs.Coins() + kCoins);
}

void TutorialManager::setText(const std::string& text) {
    if (expText) expText->text = text;
}

void GameTutorial::describe(iw::TypeBuilder& t) {
    t.field("Instruction", &GameTutorial::Instruction)
        .field("MsgPanel", &GameTutorial::MsgPanel)
        .field("nextMsg", &GameTutorial::nextMsg)
        .field("x", &GameTutorial::x)
        .method("ShowInstruction", &GameTutorial::ShowInstruction);
}

void GameTutorial::onStart() {
    if (MsgPanel) MsgPanel->setActive(true);
    if (!Instruction.empty() && Instruction[0]) Instruction[0]->setActive(true);
    nextMsg = true;
    // Messages are numbered from 1, so x goes from 0 to 1 and waits for message 1, which is
    // Instruction[0].
    x += 1;
}

void GameTutorial::ShowInstruction(int count) {
    // Accepts only the number of the message now showing. nextMsg is false during the pause
    // between messages, so a repeated or early call does nothing.
    if (!nextMsg || x != count || count < 1 || count > int(Instruction.size())) return;
    x = count + 1;
    world().setTimeScale(1);
    if (MsgPanel) MsgPanel->setActive(false);
    if (Instruction[count - 1]) Instruction[count - 1]->setActive(false);
    nextMsg = false;
    startSequence(ShowNextMsg(count));
}

iw::Sequence GameTutorial::ShowNextMsg(int count) {
    co_await iw::WaitSeconds{3};
    // count is the finished message's number and also the index of the next one: after message 2,
    // Instruction[2] appears. After the last message nextMsg stays false, so later calls are
    // ignored.
    if (count >= int(Instruction.size())) co_return;
    if (MsgPanel) MsgPanel->setActive(true);
    if (Instruction[count]) Instruction[count]->setActive(true);
    nextMsg = true;
}
