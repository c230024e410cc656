// Reads the soldier's controls, fills the states manager's records of what the soldier wants
// (state flags, movement values, the aim point under the camera's centre) and runs the states
// manager every frame and every physics step. Its public methods are the targets of the
// soldier's on-screen buttons.
#pragma once

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

#include <vector>

class CameraManager;

namespace MTP {

class StatesManager;

class InputHadler : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.InputHadler";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kAimReach = 100;  // units the aim ray looks for a target

    iw::Ref<iw::SceneObject> PlayerController;
    bool isPlayerOn = true;
    iw::Ref<CameraManager> camHolder;
    iw::Ref<StatesManager> states;
    float horizontal = 0, vertical = 0;
    bool runInput = false;
    bool aimInput = false;
    bool crouchInput = false;
    bool fireInput = false;
    bool switchWeaponInput = false;
    bool swimInput = false;
    bool isInit = false;
    float delta = 0;  // seconds
    bool isAiming = false;  // the follow camera is in its aiming state
    bool FIRE1bool = false, FIRE2bool = false, FIRE3bool = false;
    bool SWIMbool = false;

    // After the form switcher's start, which points the camera at the soldier.
    void onStart() override { InitGame(); }
    void onUpdate() override;
    void onPhysicsStep() override;

    void InitGame();
    void InputFIRE1(bool input);
    void InputFIRE2(bool input);
    void MyInputAim();
    void InputFIRE3(bool input);
    void InputSWIM(bool input);
    void ChangeCameraState();
    void ResetCameraState();
    void SwitchMainWeapon();
    void SwitchSecondaryWeapon();

    // The first thing the camera's centre ray meets within kAimReach, past the soldier's own
    // colliders, else the point kAimReach along it.
    void UpdateAimPosition();

private:
    void readButtons();
    void publishStates();
    void fillMovement();
    void switchTo(bool main);
    bool humanoidScene() const;

    std::vector<iw::RaycastHit> aimHits;  // kept for its memory
};

}  // namespace MTP
