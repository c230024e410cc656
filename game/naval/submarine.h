// The player's submarine form: steered and tilted by the stick, pushed forward by the power
// button while under the surface, levelled and dropped by gravity when surfaced, and firing
// missiles with a reload time.
#pragma once

#include "engine/core/scene_object.h"
#include "game/player/underwater.h"
#include "game/session/health.h"

namespace iw {
class RigidBody;
}

class Submarine : public Underwater, public IKillable {
public:
    static constexpr const char* typeName = "Submarine";
    static void describe(iw::TypeBuilder& t);

    static constexpr float maxSpeed = 0.7f;
    static constexpr float reloadTime = 3;   // seconds between missiles
    static constexpr float missileLife = 12;  // seconds a launched missile lives
    static constexpr float maxTilt = 10;      // degrees

    float speed = 2;
    float pitch = 0;  // tilt added per frame per unit of "Vertical" (degrees)
    float yaw = 0;    // bank per unit of "Horizontal" (degrees)
    float roll = 0;   // heading offset per unit of "Horizontal" (degrees)
    iw::Ref<iw::Transform> Rotor;
    bool power = false;
    float horizontal = 0;
    float vertical = 0;
    iw::Ref<iw::RigidBody> m_Rigibody;
    float timer = 0;  // seconds since the last launch
    iw::Ref<iw::SceneObject> misslePref;
    float missleSpeed = 30;
    float missleYfactor = 10;
    float tilt = 0;

    void onStart() override;
    void onEnable() override;
    void onUpdate() override;

    void Tick() override;
    void LaunchMissile();
    void Die() override;
    void Revive() override {}

private:
    bool fireKey = false;  // the keyboard's fire key went down: it does what the FIRE button does

    void readInput();
    void steer();
    void move();
    // Blends the hull toward `target`, both in the space of the hull's parent, so a player
    // root turned by its spawn point keeps the hull where it was aimed.
    void blendToward(iw::Quat target, float factor);
};

// The submarine's own on-screen controls, for the scene to reach them as one group.
class SubmarineUI : public iw::Component {
public:
    static constexpr const char* typeName = "SubmarineUI";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> submarineUI, joystick, playerhealth, enmeyhealth;
};
