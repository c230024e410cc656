/*
 * Moves a walking robot in two beats. Each frame onUpdate reads the aim button and the stick,
 * casts the ground ray and stores the answers in fields; each physics step HandleMovement turns
 * those fields into a push, a turn and animator values, but only while the last ray found ground.
 * Speeds come from currentState, chosen by name and copied at each such step. The animator, body
 * and Character may each be missing, and the work that needs them is then skipped.
 */
#include "game/player/tps_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/ui/touch_pad.h"
#include "game/player/camera_manager.h"
#include "game/player/character.h"
#include "game/player/form_figure.h"
#include "game/player/input_manager.h"

namespace {

// The ray is cast a hair longer, so ground exactly at its end counts as a hit.
constexpr float kRayEndSlack = 1e-3f;
constexpr float kParameterDamping = 0.2f;  // seconds

}  // namespace

void CharStates::describeRecord(iw::RecordBuilder<CharStates>& r) {
    r.field("stateId", &CharStates::stateId)
        .field("moveSpeed", &CharStates::moveSpeed)
        .field("turnSpeed", &CharStates::turnSpeed)
        .field("jumpPower", &CharStates::jumpPower);
}

void TPSController::describe(iw::TypeBuilder& t) {
    t.field("groundOffset", &TPSController::groundOffset)
        .field("groundCheckDistance", &TPSController::groundCheckDistance)
        .field("charStates", &TPSController::charStates)
        .method("Aim", &TPSController::Aim)
        .method("Die", &TPSController::Die)
        .method("Revive", &TPSController::Revive);
}

void TPSController::onCreate() {
    tps = this;
    anim = object().getComponent<iw::Animator>();
    playerRigidbody = object().getComponent<iw::RigidBody>();
    playerHolder = object().getComponentInParent<Character>(true);
    touchPad = scene().findFirst<iw::TouchPad>(true);
    cam = iw::Camera::main(world());
    if (cam) {
        iw::Transform* top = &cam->transform();
        while (top->parent()) top = top->parent();
        camHolder = top;
    }
}

iw::Animator* TPSController::liveAnim() const {
    // A robot whose figure is built below it at creation finds the figure's animator then.
    if (!anim)
        if (auto* figure = object().getComponentInChildren<FormFigure>(true))
            anim = figure->animator();
    // An animator without a controller counts as none, so callers need only one null check before
    // setting parameters.
    return anim && anim->controller() ? anim.get() : nullptr;
}

// The camera found at creation is preferred; if there is none, the world's main camera is asked
// for on each call.
iw::Camera* TPSController::viewCamera() const {
    return cam ? cam.get() : iw::Camera::main(world());
}

void TPSController::showCrosshair(bool on) const {
    if (playerHolder && playerHolder->crossHiar) playerHolder->crossHiar->object().setActive(on);
}

void TPSController::onEnable() { showCrosshair(playerHolder && playerHolder->aiming); }

// The first entry of charStates is the starting state, so the list's order matters. An empty list
// gets one entry, "Normal", with move speed 9, turn speed 10 and jump power 5.
void TPSController::DefualtState() {
    if (charStates.empty()) charStates.push_back({"Normal", 9, 10, 5});
    currentState = charStates.front();
    activeStateID = currentState.stateId;
}

CharStates TPSController::GetSate(const std::string& id) const {
    for (const CharStates& s : charStates)
        if (s.stateId == id) return s;
    // An empty stateId marks a failed search; ChangeState tests for it.
    return {};
}

// An unknown or empty name leaves the current state as it is: with only the built-in "Normal"
// entry, asking for "Aiming" keeps the speeds 9 and 10.
void TPSController::ChangeState(const std::string& id) {
    CharStates s = GetSate(id);
    if (s.stateId.empty() || s.stateId != id) return;
    currentState = s;
    activeStateID = s.stateId;
}

void TPSController::onUpdate() {
    // The AIM button and key toggle the lock-on aim, as they toggle the ship's.
    auto* input = world().service<iw::Input>();
    if (input && input->buttonDown("Fire2")) {
        if (InputManager* im = InputManager::Instance()) im->currentInput = "Fire2";
        Aim();
    }
    InputHandle();
    FindGround();
    showCrosshair(aiming);
    if (touchPad) touchPad->xSensitivity = touchPad->ySensitivity = 1;
}

void TPSController::InputHandle() {
    auto* input = world().service<iw::Input>();
    horizontal = input ? input->axis("Horizontal") : 0;
    vertical = input ? input->axis("Vertical") : 0;
    aiming = true;
    playerState = (horizontal != 0 || vertical != 0) ? State::moving : State::idle;
}

// The ray starts one unit above the origin, so it reaches groundCheckDistance less 1 below it.
// With a distance of 1.2, an offset of 0.1 and a floor at y 0, the robot counts as grounded up to
// about y 0.2 and is then set to y 0.1.
void TPSController::FindGround() {
    grounded = false;
    auto* physics = world().service<iw::PhysicsWorld>();
    const iw::Vec3 origin = transform().position() + iw::axis::up;
    if (physics) {
        auto hit = physics->raycast(origin, -iw::axis::up, groundCheckDistance + kRayEndSlack);
        if (hit && hit->distance <= groundCheckDistance + kRayEndSlack) {
            grounded = true;
            iw::Vec3 p = transform().position();
            p.y = hit->point.y + groundOffset;
            transform().setPosition(p);
        }
    }
    // HandleMovement adds velocity on every grounded step, so the drag is what keeps the speed
    // bounded; in the air it is zero and does not brake the fall.
    if (playerRigidbody) playerRigidbody->drag = grounded ? 10.0f : 0.0f;
    if (iw::Animator* a = liveAnim()) a->setBool("onGround", grounded);
    if (playerHolder) playerHolder->canAttack = grounded;
    if (!grounded && playerRigidbody)
        playerRigidbody->setVelocity(playerRigidbody->velocity() + iw::Vec3(0, -0.3f, 0));
}

void TPSController::onPhysicsStep() {
    if (grounded) HandleMovement();
}

void TPSController::HandleMovement() {
    moveSpeed = currentState.moveSpeed;
    turnSpeed = currentState.turnSpeed;
    iw::Camera* view = viewCamera();
    const iw::Vec3 camForward = view ? view->transform().forward() : transform().forward();
    const iw::Vec3 camRight = view ? view->transform().right() : transform().right();
    const iw::Vec3 flatForward(camForward.x, 0, camForward.z);
    // Only the direction counts, as the sum is normalised before the push: with a level camera,
    // both axes at 1 and a move speed of 9, about 6.4 goes to each axis.
    moveVector = horizontal * camRight + vertical * flatForward;
    if (playerRigidbody)
        playerRigidbody->addForce(iw::normalizeSafe(moveVector) * moveSpeed,
                                  iw::ForceMode::VelocityChange);
    float forwardValue = 0, turnValue = 0;
    if (aiming) {
        // Taken before the turn below, so the blend matches the present facing: motion to the
        // robot's own right gives turn 1 and forward 0.
        const iw::Vec3 localMove =
            iw::normalizeSafe(transform().inverseTransformDirection(moveVector));
        AimingRotation(camForward);
        forwardValue = localMove.z;
        turnValue = localMove.x;
    } else {
        HandleRotation();
        forwardValue = glm::length(iw::normalizeSafe(moveVector));
    }
    if (iw::Animator* a = liveAnim()) {
        const float dt = time().delta;
        a->setBool("aiming", aiming);
        a->setFloat("forward", forwardValue, kParameterDamping, dt);
        a->setFloat("turn", turnValue, kParameterDamping, dt);
    }
}

void TPSController::turnToward(iw::Vec3 direction) {
    direction.y = 0;
    // A direction straight up or down has no heading left once flattened, so the facing is kept.
    if (iw::normalizeSafe(direction) == iw::Vec3(0)) return;
    const iw::Quat target = iw::lookRotation(direction);
    // Each call covers a share of the remaining angle: turn speed 10 with a step of 0.02 s closes
    // a fifth of it.
    transform().setRotation(iw::slerp(transform().rotation(), target, turnSpeed * time().delta));
}

void TPSController::AimingRotation(iw::Vec3 camForward) { turnToward(camForward); }

void TPSController::HandleRotation() {
    if (playerState == State::moving) turnToward(moveVector);
}

// The flag that is flipped lives on the Character; the crosshair, camera state and movement state
// are then brought in line with it. Without a Character nothing happens.
void TPSController::Aim() {
    if (!playerHolder) return;
    playerHolder->aiming = !playerHolder->aiming;
    aiming = playerHolder->aiming;
    showCrosshair(aiming);
    HandleAiming();
}

void TPSController::HandleAiming() {
    CameraManager* rig = CameraManager::singelton.get();
    if (aiming) {
        if (rig) rig->ChangeState("CharacterAiming");
        ChangeState("Aiming");
    } else {
        if (rig) rig->ChangeState("CharacterNormal");
        ChangeState("Normal");
    }
}

void TPSController::Die() {
    log().error("Trying to call Die - TPS");
    if (!playerHolder || playerHolder->currenctControllerType != "Humanoid") return;
    log().error("Die has run - TPS");
    if (iw::Animator* a = liveAnim()) a->crossFade("Death", 0);
}

void TPSController::Revive() {
    if (iw::Animator* a = liveAnim()) a->crossFade("Locomotion", 0);
    if (!playerHolder || !playerHolder->myHealth) return;
    // Hit points are refilled before the dead flag is cleared, so the robot is not marked alive
    // with none left.
    playerHolder->myHealth->SetCurrentHealth(playerHolder->myHealth->StartingHealth());
    playerHolder->myHealth->SetIsDead(false);
}
