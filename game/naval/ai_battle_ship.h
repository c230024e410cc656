// Drives a ship the player does not steer (enemies and allies): fills the ship's control record
// every frame and asks it to fire, so AI ships sail and shoot with the player's own physics.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class SphereCollider;
}

class BattleShip;
class Health;

class AIBattleShip : public iw::Component {
public:
    static constexpr const char* typeName = "AIBattleShip";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<BattleShip> battleShip;
    float radarRange = 50;    // radius of the detection sphere
    float attackRange = 100;  // below this distance the ship stops and fires
    // The target once the player is detected; when empty, the player's active form.
    iw::Ref<iw::SceneObject> playerShip;
    iw::Ref<iw::Transform> target;  // while empty the AI does nothing
    iw::Ref<iw::SphereCollider> rangeCollider;
    iw::Ref<Health> myHealth;
    bool playerInrange = false;
    bool inAttackRange = false;

    void onCreate() override;
    void onTriggerEnter(iw::Collider& other) override;
    void onTriggerExit(iw::Collider& other) override;

    void Tick();
    void SetDefualtTarget(iw::Transform& targetTransform) { target = &targetTransform; }
    void HandleHealth() {}

    // The rudder for a target along `toTarget` from a ship facing `forward` with `up`: +1 when
    // the target lies to the right, dead ahead or dead astern, -1 to the left.
    static float rudderToward(iw::Vec3 forward, iw::Vec3 up, iw::Vec3 toTarget);
    // The player's vessel: colliders tagged "Submarine", or "Player" (the ship and robot forms).
    static bool isPlayerVessel(const iw::Collider& c);

private:
    bool isEnemy() const;
};
