// Every surface warship: turns its control record into motion of its floating body, points
// and fires its cannons, and plays its death. The player's ship fills the record from input.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

#include <vector>

namespace iw {
class AudioSource;
class RigidBody;
}  // namespace iw

class AIBattleShip;
class FLoatObjectScript;
class Cannon;

struct InputHandler {
    static void describeRecord(iw::RecordBuilder<InputHandler>& r);

    float vertical = 0;    // throttle, -1 astern to 1 ahead
    float horizontal = 0;  // rudder, -1 left to 1 right
    bool aiming = false;
    bool fire = false;  // a shot is asked for in this frame
};

class BattleShip : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "BattleShip";
    static void describe(iw::TypeBuilder& t);

    enum class ShipType { Ally = 0, Enemy = 1 };

    static constexpr float kAimRange = 600;  // units the aim ray reaches
    // A hull's centre of mass is written into its body again only when it moved this far.
    static constexpr float kComTolerance = 1e-3f;

    iw::Ref<FLoatObjectScript> floatObject;
    iw::Ref<AIBattleShip> aiBattleShip;
    std::vector<iw::Ref<Cannon>> cannons;
    iw::Ref<iw::AudioSource> shipAudio;
    float sailSpeed = 0;       // speed change per physics step at full throttle
    float sailThreshold = 0;   // seconds, throttle smoothing
    float steerSpeed = 0;      // degrees per physics step at full rudder
    float steerThreshold = 0;  // seconds, rudder smoothing
    bool AIShipController = false;
    float timeBetweenAttacks = 3;  // seconds between volleys
    float timer = 0;
    iw::Vec3 COM{0};  // centre-of-mass offset in world axes
    InputHandler input;
    float movementFactor = 0;
    float steerFactor = 0;
    iw::Ref<iw::Transform> m_com;
    ShipType Type = ShipType::Ally;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;

    void AIAttacking(iw::Vec3 position);
    void Die() override;
    void Revive() override {}
    // The point a volley fired now would aim at.
    iw::Vec3 aimPoint() const;
    iw::RigidBody* body() const;
    bool dead() const { return dying; }

private:
    void readPlayerInput();
    void aim();
    void Fire();
    void balance();
    void sail(float dt);
    void steer(float dt);
    iw::Sequence DestroyingShip();
    bool dying = false;
};

template <>
struct iw::EnumNames<BattleShip::ShipType> {
    static constexpr const char* names[] = {"Ally", "Enemy"};
};
