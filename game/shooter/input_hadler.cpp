/*
 * Turns button presses and stick axes into the soldier's flags and movement values, then drives
 * StatesManager with them. The fire, aim, run and swim targets store their input in fields; the
 * frame update copies those into the manager's ControllerStates before calling Tick, and the
 * physics step writes InputVariables before calling FixedTick. Both updates do nothing until
 * InitGame has run, because that is where the manager is initialised too. Camera switching goes
 * through the AllRef registry and keeps an aiming flag of its own, apart from the soldier's.
 */
#include "game/shooter/input_hadler.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/player/camera_manager.h"
#include "game/player/character.h"
#include "game/session/all_ref.h"
#include "game/shooter/animator_hook.h"
#include "game/shooter/states_manager.h"

namespace MTP {

namespace {

// Gives null when the registry or its camera object is absent, so callers test the result first.
CameraManager* registryCamera() {
    AllRef* refs = AllRef::instance();
    return refs && refs->CameraManagerObj ? refs->CameraManagerObj->getComponent<CameraManager>()
                                          : nullptr;
}

// Climbs the parent chain from o itself, so root counts as within root. A null o gives false,
// which makes UpdateAimPosition accept a hit that has no object.
bool isWithin(const iw::SceneObject* o, const iw::SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace

void InputHadler::describe(iw::TypeBuilder& t) {
    t.field("PlayerController", &InputHadler::PlayerController)
        .field("isPlayerOn", &InputHadler::isPlayerOn)
        .field("camHolder", &InputHadler::camHolder)
        .field("states", &InputHadler::states)
        .method("InputFIRE1", &InputHadler::InputFIRE1)
        .method("InputFIRE2", &InputHadler::InputFIRE2)
        .method("MyInputAim", &InputHadler::MyInputAim)
        .method("InputFIRE3", &InputHadler::InputFIRE3)
        .method("InputSWIM", &InputHadler::InputSWIM)
        .method("ChangeCameraState", &InputHadler::ChangeCameraState)
        .method("ResetCameraState", &InputHadler::ResetCameraState)
        .method("SwitchMainWeapon", &InputHadler::SwitchMainWeapon)
        .method("SwitchSecondaryWeapon", &InputHadler::SwitchSecondaryWeapon)
        .startOrder(10);
}

void InputHadler::InitGame() {
    isInit = true;
    if (states) states->Init();
    // The manager is already initialised at this point even for a player that is switched off;
    // just the registry entry and the camera change are skipped.
    if (!isPlayerOn) {
        if (PlayerController) PlayerController->setActive(false);
        return;
    }
    if (AllRef* refs = AllRef::instance()) refs->PlayerMain = PlayerController;
    // The form switcher leaves the camera in its first state; the soldier is followed over
    // the shoulder.
    if (CameraManager* cam = registryCamera()) cam->ChangeState("Human");
}

bool InputHadler::humanoidScene() const {
    AllRef* refs = AllRef::instance();
    return refs && refs->charactermanager && refs->charactermanager->currenctControllerType == "Humanoid";
}

void InputHadler::onUpdate() {
    if (!isInit) return;
    delta = time().delta;
    // Order matters: buttons and aim point are read and published before Tick consumes them, and
    // RecoilActual follows Tick so that a shot fired in this frame starts its recoil in this
    // frame.
    readButtons();
    UpdateAimPosition();
    publishStates();
    if (!states) return;
    states->Tick(delta);
    if (states->animHook) states->animHook->RecoilActual();
}

void InputHadler::readButtons() {
    if (!humanoidScene()) return;
    auto* input = world().service<iw::Input>();
    // Crouch is a toggle on the press, not a hold. Outside a humanoid scene neither crouchInput
    // nor swimInput changes.
    if (input && input->buttonDown("Jump")) crouchInput = !crouchInput;
    swimInput = SWIMbool;
}

void InputHadler::publishStates() {
    if (!states) return;
    ControllerStates& s = states->states;
    s.isAiming = aimInput;
    // Firing needs aim: holding fire while not aiming publishes false, and shooting begins once
    // aim is switched on with fire still held.
    s.isShooting = aimInput && fireInput;
    s.isCrouching = crouchInput;
    s.isRunning = runInput;
    // isOnWater is the manager's own result from its last water check, so it is read here and not
    // written.
    s.isUnderwater = s.isOnWater && swimInput;
}

void InputHadler::UpdateAimPosition() {
    auto* physics = world().service<iw::PhysicsWorld>();
    const iw::Transform* cam = camHolder && camHolder->cameraTransform ? camHolder->cameraTransform.get()
                                                                       : nullptr;
    // Without a holder camera the main camera serves; with neither, the previous aim point stays.
    if (!cam)
        if (iw::Camera* main = iw::Camera::main(world())) cam = &main->transform();
    if (!states || !cam) return;
    const iw::Vec3 origin = cam->position();
    const iw::Vec3 forward = cam->forward();
    // The fallback when nothing is hit: from (0, 2, 0) looking along +z the aim point is (0, 2,
    // 100).
    iw::Vec3 aim = origin + forward * kAimReach;
    if (physics) {
        physics->raycastAll(origin, forward, aimHits, kAimReach);
        // Takes the first listed hit that is not part of the soldier, so it relies on the hits
        // coming nearest first.
        for (const iw::RaycastHit& hit : aimHits)
            if (!isWithin(hit.object, states->object())) {
                aim = hit.point;
                break;
            }
    }
    states->inp.aimPosition = aim;
}

void InputHadler::onPhysicsStep() {
    if (!isInit) return;
    delta = time().delta;
    auto* input = world().service<iw::Input>();
    horizontal = input ? input->axis("Horizontal") : 0;
    vertical = input ? input->axis("Vertical") : 0;
    fillMovement();
    if (states) states->FixedTick(delta);
}

void InputHadler::fillMovement() {
    if (!states) return;
    InputVariables& v = states->inp;
    v.horizontal = horizontal;
    v.vertical = vertical;
    // The sum is capped so a diagonal is no faster than a straight push: 0.6 and 0.7 give 1, while
    // 0.3 and 0 give 0.3.
    v.moveAmount = iw::clamp01(std::abs(horizontal) + std::abs(vertical));
    iw::Vec3 move(0);
    if (camHolder) {
        const iw::Transform& holder = camHolder->transform();
        move = holder.forward() * vertical + holder.right() * horizontal;
        // Dropping y keeps a pitched camera from steering the soldier up or down. normalizeSafe
        // then restores unit length, so pitch does not slow him, and leaves zero for an idle
        // stick.
        move.y = 0;
        v.rotateDirection = holder.forward();
    }
    v.moveDirection = iw::normalizeSafe(move);
}

void InputHadler::InputFIRE1(bool input) {
    fireInput = input;
    log().info(std::string("-----") + (input ? "True" : "False"));
}

// Flips on each call whatever the argument, so it must be called once per press; a second call on
// release would undo the first.
void InputHadler::InputFIRE2(bool) { aimInput = !aimInput; }
void InputHadler::MyInputAim() { aimInput = !aimInput; }
void InputHadler::InputFIRE3(bool input) { runInput = input; }
void InputHadler::InputSWIM(bool input) { SWIMbool = input; }

// Chooses the camera state from isAiming as it was before the call and flips it last. aimInput is
// a separate toggle, so a caller that wants soldier and camera to agree must change both.
void InputHadler::ChangeCameraState() {
    CameraManager* cam = registryCamera();
    Character* player = Character::Instance();
    CameraManager* followCam = player ? player->Cam.get() : nullptr;
    if (isAiming) {
        if (cam) cam->ChangeState("Human");
        if (followCam) followCam->isController = true;
    } else {
        if (cam) cam->ChangeState("HumanAiming");
        if (followCam) followCam->isController = false;
    }
    isAiming = !isAiming;
}

void InputHadler::ResetCameraState() {
    isAiming = false;
    if (CameraManager* cam = registryCamera()) cam->ChangeState("Human");
}

void InputHadler::SwitchMainWeapon() { switchTo(true); }
void InputHadler::SwitchSecondaryWeapon() { switchTo(false); }

void InputHadler::switchTo(bool main) {
    if (!states) return;
    WeaponManager& wm = states->weaponManager;
    // Held by value, so the target stays alive while the manager's current weapon is replaced.
    const auto target = main ? wm.mainWeapon : wm.secondaryWeapon;
    // An empty slot (an unknown weapon id) has nothing to switch to.
    if (!target || target == wm.curWeapon || states->states.isAiming) return;
    // Equipping shows the new gun but does not hide the old one, so that happens here first.
    if (wm.curWeapon && wm.curWeapon->modelInstance) wm.curWeapon->modelInstance->setActive(false);
    states->EquipRuntimeWeapon(target);
    // The swimming controller has no switch animation.
    if (states->anim && states->anim->controller() && !states->states.isOnWater)
        states->anim->crossFade("Switch", 0);
}

}  // namespace MTP
