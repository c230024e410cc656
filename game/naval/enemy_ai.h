// A shore turret: EnemyAI on the turret's root notices the player in its trigger volume, feeds
// the shared enemy health bar and topples the turret when its hit points run out; each
// EnemyCannons below it turns toward the player and fires a hit-scan shot every 3 s.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "game/session/health.h"

namespace iw {
class ParticleSystem;
class RigidBody;
}  // namespace iw

class EnemyAI : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "EnemyAI";
    static void describe(iw::TypeBuilder& t);

    // How far to the turret's right its weight is moved when it dies, so that it tips over.
    static constexpr float kToppleOffset = 100;
    // The height of its up axis below which a falling turret counts as lying on its side.
    static constexpr float kLyingUp = 0.2f;

    iw::Ref<iw::ParticleSystem> deathEffectt;
    iw::Ref<iw::Transform> PlayerTarget;
    iw::Ref<iw::RigidBody> _rigidBody;
    bool playerInRange = false;
    iw::Ref<Health> health;

    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onTriggerEnter(iw::Collider& other) override;
    void onTriggerExit(iw::Collider& other) override;

    void Die() override;
    void Revive() override {}
    bool dead() const { return died; }
    bool lying() const { return toppled; }
    // The world point the dead turret's weight sits at.
    iw::Vec3 deathCentreOfMass() const { return comWorld; }

private:
    void holdCentreOfMass();
    bool died = false;
    bool toppled = false;
    iw::Vec3 comWorld{0};
};

class EnemyCannons : public iw::Component {
public:
    static constexpr const char* typeName = "EnemyCannons";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kAimDelay = 3;    // seconds between taking aim and the shot
    static constexpr float kShotRange = 100;  // units the shot reaches

    float damageAmount = 0;
    iw::Ref<EnemyAI> rootAI;
    bool attacking = false;
    iw::Ref<iw::Transform> muzzle;
    int attackMask = 0;  // layers the shot can hit
    // Looks only: the flash played and the shell flown along each shot.
    iw::Ref<iw::ParticleSystem> muzzleFlash;
    iw::Ref<iw::SceneObject> shell;
    float shellSpeed = 120;

    void onStart() override;
    void onUpdate() override;

    void Shoot(iw::Vec3 shootDirection);
    int shotsFired() const { return shots; }

private:
    iw::Sequence Fire(iw::Vec3 attackDirection);
    iw::Sequence FlyShell(iw::Ref<iw::SceneObject> flying, iw::Vec3 from, iw::Vec3 to);
    int shots = 0;
};
