// The robot's instant-hit guns: each shot is one ray along the player's firing direction, with
// a tracer burst cut to end where the ray hit. `Weapon` fires on "Shoot", `Weapons` on "Fire1";
// while the auto-aim holds a lock both fire from the gun at the locked point.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <optional>

namespace iw {
class ParticleSystem;
}

class Character;

class Weapons : public iw::Component {
public:
    static constexpr const char* typeName = "Weapons";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kReach = 100;  // units a shot's ray reaches

    float power = 0;       // damage of one hit
    float fireRate = 0;    // least seconds between shots
    float bulletLife = 0;  // tracer lifetime multiplier when a shot hits nothing
    iw::Ref<iw::ParticleSystem> shootEffect;
    iw::Ref<iw::ParticleSystem> impactEffect;  // played where a shot hits; may be absent
    float timer = 0;
    iw::Ref<Character> playerHolder;

    void onStart() override;
    void onUpdate() override;
    virtual void Shoot(iw::Vec3 direction);

    // The tracer lifetime that ends a burst of `speed` at `distance`; none when the speed
    // gives no finite answer (the multiplier then stays as it was).
    static std::optional<float> tracerLifetime(float distance, float speed);

protected:
    // What differs between the two guns.
    virtual const char* button() const { return "Fire1"; }
    virtual void playSound();
    virtual void onHit(class IDamageable& victim);
    virtual void onMiss();
};

class Weapon : public Weapons {
public:
    static constexpr const char* typeName = "Weapon";
    static void describe(iw::TypeBuilder& t);

    void Shoot(iw::Vec3 direction) override;

protected:
    const char* button() const override { return "Shoot"; }
    void playSound() override;
    void onHit(IDamageable& victim) override;
    void onMiss() override {}
};
