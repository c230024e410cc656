// The robot form on foot: the stick moves it relative to the camera's view on the ground found
// by one downward ray; it turns toward the view (aiming) or its motion, and feeds the robot's
// animations. Named movement states give its speeds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

#include <string>
#include <vector>

namespace iw {
class Animator;
class RigidBody;
class Camera;
class TouchPad;
}  // namespace iw

class Character;

struct CharStates {
    static void describeRecord(iw::RecordBuilder<CharStates>& r);

    std::string stateId;
    float moveSpeed = 0;  // velocity added per physics step while moving, units per second
    float turnSpeed = 0;  // interpolation factor per second
    float jumpPower = 0;
};

class TPSController : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "TPSController";
    static void describe(iw::TypeBuilder& t);

    enum class State { idle = 0, moving = 1 };

    // The last robot created; empty once it is destroyed.
    static TPSController* TPS() { return tps.get(); }

    float moveSpeed = 0;
    float turnSpeed = 0;
    float groundOffset = 0;         // height of the origin above the ground hit
    float groundCheckDistance = 1;  // length of the ground ray
    std::vector<CharStates> charStates;
    std::string activeStateID;
    CharStates currentState;
    float horizontal = 0, vertical = 0;
    bool aiming = false;
    iw::Vec3 moveVector{0};
    iw::Ref<iw::RigidBody> playerRigidbody;
    iw::Ref<Character> playerHolder;
    mutable iw::Ref<iw::Animator> anim;
    iw::Ref<iw::Camera> cam;
    iw::Ref<iw::Transform> camHolder;
    iw::Ref<iw::TouchPad> touchPad;
    bool grounded = false;
    State playerState = State::idle;

    void onCreate() override;
    void onEnable() override;
    void onStart() override { DefualtState(); }
    void onUpdate() override;
    void onPhysicsStep() override;

    void DefualtState();
    CharStates GetSate(const std::string& id) const;
    void ChangeState(const std::string& id);
    void Aim();
    void HandleAiming();
    void InputHandle();
    void FindGround();
    void HandleMovement();
    void HandleRotation();
    void AimingRotation(iw::Vec3 camForward);
    void Die() override;
    void Revive() override;

private:
    void showCrosshair(bool on) const;
    void turnToward(iw::Vec3 direction);
    iw::Animator* liveAnim() const;
    iw::Camera* viewCamera() const;
    static inline iw::Ref<TPSController> tps;
};

template <>
struct iw::EnumNames<TPSController::State> {
    static constexpr const char* names[] = {"idle", "moving"};
};
