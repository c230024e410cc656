/*
 * Switches the player between forms and keeps the health bar, aim direction and underwater flag
 * current. onCreate picks the starting form; onStart activates it and hands it to the camera and
 * minimap. ChangeToTransfomer hides the old form, moves the next one to its pose and starts the
 * show, and WaitToFinishAnimation holds back the new form and its controls until the show is over.
 * A three-second timer spaces the switches. The second class at the end only runs a timer of the
 * same length.
 */
#include "game/player/character.h"

#include "engine/audio/audio_source.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderer.h"
#include "engine/services/minimap.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "game/naval/battle_ship.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/layers.h"
#include "game/player/camera_manager.h"
#include "game/player/form_figure.h"
#include "game/session/all_ref.h"
#include "game/player/input_manager.h"
#include "game/session/event_manager.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

#include <algorithm>

void Underwater::describe(iw::TypeBuilder& t) {
    t.field("underwater", &Underwater::underwater)
        .field("waterHeight", &Underwater::waterHeight)
        .field("underwaterSphereRenderer", &Underwater::underwaterSphereRenderer);
}

void Character::describe(iw::TypeBuilder& t) {
    Underwater::describe(t);
    t.field("submarineController", &Character::submarineController)
        .field("controllers", &Character::controllers)
        .field("UITypes", &Character::UITypes)
        .field("submarineUI", &Character::submarineUI)
        .field("DemoTransformation", &Character::DemoTransformation)
        .field("bikeAimator", &Character::bikeAimator)
        .field("Cam", &Character::Cam)
        .field("crossHiar", &Character::crossHiar)
        .field("healthSlider", &Character::healthSlider)
        .field("enemyHealthSlider", &Character::enemyHealthSlider)
        .field("allyHealthSlider", &Character::allyHealthSlider)
        .field("currenctControllerType", &Character::currenctControllerType)
        .field("waterDetectDistance", &Character::waterDetectDistance)
        .method("ChangeToTransfomer", &Character::ChangeToTransfomer)
        .method("ChangeControllerInput", &Character::ChangeControllerInput)
        .method("OnRevive", &Character::OnRevive)
        .method("OnAllyKilled", &Character::OnAllyKilled)
        .method("FindWater", &Character::FindWater);
}

Character* Character::Instance() {
    if (!_instance) _instance = iw::World::current().scene().findFirst<Character>();
    if (!_instance) iw::World::current().log().info("Has No Player Character Script In The Scene");
    return _instance.get();
}

// Handles count up from 1 and are not reused, so 0 can stand for "not registered" and a stale
// handle removes nothing.
int Character::addOnTransformed(Transformed listener) {
    onTransformed.emplace_back(++nextListener, std::move(listener));
    return nextListener;
}

void Character::removeOnTransformed(int handle) {
    std::erase_if(onTransformed, [&](const auto& l) { return l.first == handle; });
}

void Character::onCreate() {
    currentController = submarineController;
    myHealth = object().getComponent<Health>();
}

void Character::onEnable() { EventManager::StartListening("AllyKilled", *this, "OnAllyKilled"); }

void Character::onDisable() { EventManager::StopListening("AllyKilled", *this, "OnAllyKilled"); }

void Character::onStart() {
    playerBattleship = object().getComponentInChildren<BattleShip>(true);
    waterLayer = int(layers::kWaterMask);
    if (crossHiar) crossHiar->object().setActive(false);
    activeControllerIndex = 0;
    if (currentController) currentController->setActive(true);
    showGroup(submarineUI.get(), true);
    if (Cam && currentController) {
        Cam->target = &currentController->transform();
        Cam->ChangeState("Submarine");
    }
    if (auto* map = world().service<iw::Minimap>()) map->setTarget(currentController);
    if (healthSlider && myHealth) healthSlider->setMaxValue(myHealth->StartingHealth());
    registerPlayer();
}

void Character::registerPlayer() {
    // The scene holds one template per vehicle; the registry learns which one plays.
    AllRef* refs = AllRef::instance();
    if (!refs) return;
    refs->charactermanager = this;
    refs->PlayerHealth = myHealth;
    refs->PlayerMain = &object();
}

void Character::onUpdate() {
    transformTimer += time().delta;
    // The timer starts at 0, so the first switch also has to wait three seconds.
    canTransform = transformTimer >= 3;
    if (healthSlider && myHealth) healthSlider->setValue(myHealth->CurrentHealth());
    // The scene is searched only while the list is empty; once it holds a ship, this step leaves
    // it alone.
    if (enemies.empty())
        for (AIBattleShip* ai : scene().findAll<AIBattleShip>()) enemies.emplace_back(ai);
    // Read before AutoAiming so that the frame's aim starts from the current camera direction;
    // without a rig the last direction stays.
    if (CameraManager* rig = CameraManager::singelton.get()) direction = rig->forward();
    EnemyHealthTrack();
    AutoAiming();
    ChangeControllerInput();
}

void Character::Tick() {
    // A form exactly at waterHeight counts as underwater. Without a controller the flag keeps its
    // last value.
    if (currentController) underwater = currentController->transform().position().y <= waterHeight;
}

// The group's object stays active, so alpha alone would leave invisible controls that still take
// touches; all three values have to change together.
void Character::showGroup(iw::CanvasGroup* group, bool on) {
    if (!group) return;
    group->alpha = on ? 1.0f : 0.0f;
    group->interactable = on;
    group->blocksTouches = on;
}

// The input is recorded even when the switch is refused. All refusals come before the first change
// to the scene, so a refused switch leaves the current form and its controls as they were.
void Character::ChangeToTransfomer() {
    if (InputManager* im = InputManager::Instance()) im->currentInput = "T";
    if (!myHealth || myHealth->IsDead() || !canTransform) return;
    if (controllers.size() < 2 || UITypes.size() < 2 || !controllers[0] || !controllers[1]) {
        log().error("The form switch needs two controllers and two control groups");
        return;
    }
    iw::SceneObject* old = currentController.get();
    // A starting form outside the switchable pair (a submarine, a soldier) leaves the stage too.
    if (old && std::find(controllers.begin(), controllers.end(), iw::Ref<iw::SceneObject>(old)) ==
                   controllers.end())
        old->setActive(false);
    // Both forms go dark here, the next one included, so that only the show is seen;
    // WaitToFinishAnimation activates the chosen form later.
    for (auto& c : controllers)
        if (c) c->setActive(false);
    for (auto& g : UITypes) showGroup(g.get(), false);

    // The pose comes from the form being left, since that is what moves through the world; the
    // player root's own pose serves only when there is no current form.
    const iw::Vec3 oldPosition = old ? old->transform().position() : transform().position();
    const iw::Quat oldRotation = old ? old->transform().rotation() : transform().rotation();
    // The first switch turns change from false to true and picks index 1, the robot; the next one
    // goes back to index 0, the ship.
    change = !change;
    activeControllerIndex = change ? 1 : 0;
    if (SoundManager* sounds = SoundManager::Instance())
        sounds->PlayEffect(sounds->transformingSound.get());

    iw::SceneObject& next = *controllers[activeControllerIndex];
    next.transform().setPositionAndRotation(oldPosition, oldRotation);
    auto* oldBody = old ? old->getComponent<iw::RigidBody>() : nullptr;
    auto* newBody = next.getComponent<iw::RigidBody>();
    const iw::Vec3 velocity = oldBody ? oldBody->velocity() : iw::Vec3(0);
    if (Cam) Cam->target = &next.transform();
    currentController = &next;
    // The old body's velocity carries over, so a moving player keeps its speed through the switch;
    // if the old form has no body, the new one starts at rest.
    if (newBody) newBody->setVelocity(velocity);

    if (DemoTransformation) {
        DemoTransformation->transform().setPositionAndRotation(next.transform().position(),
                                                               next.transform().rotation());
        // The show object must be active before playShow runs, because that skips the cross-fade
        // on an animator that is not active and enabled.
        DemoTransformation->setActive(true);
    }

    if (change) {
        log().info("ShipToRobot");
        playShow("ShipToRobot");
        if (Cam) Cam->ChangeState("CharacterAiming");
    } else {
        log().info("RobotToShip");
        playShow("RobotToShip");
        // Show and ship rise by the same 4 units, so the ship appears where the show ended: a
        // robot at height 1 puts both at 5.
        const iw::Vec3 lift(0, 4, 0);
        if (DemoTransformation)
            DemoTransformation->transform().setPosition(next.transform().position() + lift);
        next.transform().setPosition(next.transform().position() + lift);
        if (Cam) Cam->ChangeState("Normal");
    }
    transformTimer = 0;
    showing = true;
    // Started last, because the sequence relies on the show state, change and currentController
    // set above.
    startSequence(WaitToFinishAnimation());
}

// The name is stored even if nothing can play it; showProgress then finds no matching state and
// reports 1, which lets the switch finish. The animator is looked up on first use, since a
// FormFigure builds its figure only at creation.
void Character::playShow(const char* state) {
    showState = state;
    if (!bikeAimator && DemoTransformation)
        if (auto* figure = DemoTransformation->getComponentInChildren<FormFigure>(true))
            bikeAimator = figure->animator();
    if (bikeAimator && bikeAimator->isActiveAndEnabled() && bikeAimator->controller())
        bikeAimator->crossFade(state, 0);
}

float Character::showProgress() const {
    iw::Animator* show = bikeAimator.get();
    if (!show || !show->isActiveAndEnabled() || !show->controller() || show->layerCount() == 0)
        return 1;
    const iw::AnimatorStateInfo state = show->currentState(0);
    // The negated comparison also catches a length that is not a number. A matching state halfway
    // through gives 0.5, and the wait goes on until the value reaches 1.
    if (!state.isName(showState) || !(state.length > 0)) return 1;
    return state.normalizedTime;
}

iw::Sequence Character::WaitToFinishAnimation() {
    while (showProgress() < 1) co_await iw::NextFrame{};
    // Iterates over a copy, so a listener may add or remove listeners during the call. They run
    // while switching() is still true and before the new form is activated, and get "T" for either
    // direction.
    for (const auto& [handle, listener] : std::vector(onTransformed)) listener("T");
    if (DemoTransformation) DemoTransformation->setActive(false);
    if (currentController) currentController->setActive(true);
    // UITypes is ordered the other way round from controllers: as the robot, change is true and
    // the controls are at 0 while the form is at 1. ChangeToTransfomer has already checked that
    // both entries exist.
    showGroup(UITypes[change ? 0 : 1].get(), true);
    showing = false;
}

void Character::ChangeControllerInput() {
    auto* input = world().service<iw::Input>();
    // The on-screen Transform button holds the virtual button of that name.
    if (input && (input->keyDown("T") || input->buttonDown("Transform"))) ChangeToTransfomer();
}

void Character::OnAllyKilled() {
    if (LevelManager* level = LevelManager::instance.get()) level->OnLevelCheck();
}

// Clears the death flag and refills the health before the forms are told, so their Revive sees a
// living player. Both switchable forms are revived, not just the active one.
void Character::OnRevive() {
    if (!myHealth) return;
    myHealth->SetIsDead(false);
    myHealth->SetCurrentHealth(myHealth->StartingHealth());
    for (auto& c : controllers)
        if (c)
            if (auto* k = c->getComponent<IKillable>()) k->Revive();
}

void Character::FindWater() {
    // The robot probes only a quarter of the distance: with waterDetectDistance 8 the ray is 2
    // long for the robot and 8 otherwise.
    targetWaterDetectDistance = change ? waterDetectDistance / 4 : waterDetectDistance;
    auto* physics = world().service<iw::PhysicsWorld>();
    // Leaving here keeps the last onWater value instead of clearing it.
    if (!physics || !currentController) return;
    onWater = physics->raycast(currentController->transform().position(), -iw::axis::up,
                               targetWaterDetectDistance, iw::LayerMask(waterLayer))
                  .has_value();
}

void CharacterManager::describe(iw::TypeBuilder& t) {
    t.field("HumanTransformBtn", &CharacterManager::HumanTransformBtn)
        .field("humanoidController", &CharacterManager::humanoidController)
        .field("wolfController", &CharacterManager::wolfController)
        .field("transformationToWolf", &CharacterManager::transformationToWolf)
        .field("humanUI", &CharacterManager::humanUI)
        .field("currenctControllerType", &CharacterManager::currenctControllerType)
        .field("isaiming", &CharacterManager::isaiming)
        .method("HumanTransformBtnSwith", &CharacterManager::HumanTransformBtnSwith);
}

// Nothing in this class sets the timer back, so canTransform stays true once three seconds have
// passed.
void CharacterManager::onUpdate() {
    transformTimer += time().delta;
    canTransform = transformTimer >= 3;
}
