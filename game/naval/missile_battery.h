// A launcher of missiles ashore or on deck: while its target is in range it sends a clone of a
// missile template from its muzzle every few seconds, aimed at the target (homing missiles,
// straight chasers and lobbed shells alike). A standalone battery with its own Health is a
// kill; one riding on a ship falls silent when the ship's Health runs out.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

class Character;

namespace iw {
class ParticleSystem;
}

class MissileBattery : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "MissileBattery";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> missile;  // the template, kept inactive
    iw::Ref<iw::Transform> muzzle;     // where missiles leave, pointing as they leave
    iw::Ref<iw::Transform> target;     // empty: the player's active form
    float interval = 4;                // seconds between launches
    float firstDelay = 2;              // seconds before the first launch once in range
    float range = 90;                  // units; a target farther away is not fired at
    float launchSpeed = 0;             // speed along the muzzle's forward given at launch
    iw::Ref<iw::ParticleSystem> launchFlash;
    iw::Ref<iw::ParticleSystem> deathEffect;
    float timer = 0;

    void onStart() override;
    void onUpdate() override;
    // Sends one missile at the target now (nothing without a template).
    void Launch();

    void Die() override;
    void Revive() override {}
    bool silent() const;
    int launched() const { return launches; }

private:
    iw::Transform* aimedAt();
    iw::Ref<Health> health;  // its own, or the ship's it rides on
    bool died = false;
    int launches = 0;
    iw::Ref<Character> player;
    double nextPlayerLookup = 0;
    bool reportedNoPlayer = false;
};
