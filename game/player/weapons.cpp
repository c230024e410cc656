/*
 * Fires held-button guns by ray. onUpdate counts the seconds since the last shot and calls Shoot
 * when the button is down and the wait is over; Shoot runs one fixed sequence of effect, sound,
 * ray and result, and leaves the differences to the virtual playSound, onHit and onMiss. A hit
 * passes damage to an IDamageable found at or above the collider, then shows that victim's health
 * on the shared slider. The Character found in onStart supplies the direction, so without one
 * onUpdate does not fire.
 */
#include "game/player/weapons.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "game/player/character.h"
#include "game/session/all_ref.h"
#include "game/session/health.h"
#include "game/session/shared_players.h"

#include <cmath>

namespace {
template <class T>
void describeGun(iw::TypeBuilder& t) {
    t.field("power", &T::power)
        .field("fireRate", &T::fireRate)
        .field("bulletLife", &T::bulletLife)
        .field("shootEffect", &T::shootEffect)
        .field("impactEffect", &T::impactEffect)
        .field("timer", &T::timer);
}
}  // namespace

void Weapons::describe(iw::TypeBuilder& t) { describeGun<Weapons>(t); }
void Weapon::describe(iw::TypeBuilder& t) { describeGun<Weapon>(t); }

void Weapons::onStart() { playerHolder = object().getComponentInParent<Character>(true); }

void Weapons::onUpdate() {
    timer += time().delta;
    auto* in = world().service<iw::Input>();
    // Holding the button repeats the shot: with fireRate 0.25 and frames of 0.1 s the timer passes
    // 0.1 and 0.2 and fires at 0.3, and Shoot sets it back to 0.
    if (!in || !playerHolder || !in->button(button()) || !(timer > fireRate)) return;
    const std::optional<iw::Vec3> lock = playerHolder->lockPoint;
    Shoot(lock ? *lock - transform().position() : playerHolder->direction);
}

std::optional<float> Weapons::tracerLifetime(float distance, float speed) {
    const float life = distance / speed;
    // 20 units at speed 50 give 0.4; a speed of 0 gives infinity, or NaN at distance 0, and both
    // count as no answer.
    if (!std::isfinite(life)) return std::nullopt;
    return life;
}

void Weapons::Shoot(iw::Vec3 direction) {
    const iw::Vec3 from = transform().position();
    if (shootEffect) {
        shootEffect->transform().setPosition(from);
        if (glm::length(direction) > 0) shootEffect->transform().setRotation(iw::lookRotation(direction));
        if (shootEffect->isPlaying()) shootEffect->stop();
        shootEffect->play();
    }
    playSound();
    auto* physics = world().service<iw::PhysicsWorld>();
    // A zero direction casts no ray and so counts as a miss; the sound has still played and the
    // timer still restarts.
    const auto hit = physics && glm::length(direction) > 0
                         ? physics->raycast(from, iw::normalizeSafe(direction), kReach)
                         : std::nullopt;
    if (hit) {
        auto* victim = hit->collider ? hit->collider->object().getComponentInParent<IDamageable>(true) : nullptr;
        if (victim) onHit(*victim);
        if (impactEffect) {
            impactEffect->transform().setPosition(hit->point);
            if (impactEffect->isPlaying()) impactEffect->stop();
            impactEffect->play();
        }
        if (shootEffect)
            if (auto life = tracerLifetime(glm::length(hit->point - from), shootEffect->startSpeedMultiplier()))
                shootEffect->setStartLifetimeMultiplier(*life);
    } else {
        onMiss();
    }
    timer = 0;
}

void Weapons::playSound() {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->fireSound.get());
}

void Weapons::onHit(IDamageable& victim) {
    victim.TakeDamage(power);
    AllRef* refs = AllRef::instance();
    if (!refs || !refs->EnemyHealthSlider) return;
    // The maximum is set first, so the value is placed within this victim's own range.
    refs->EnemyHealthSlider->setMaxValue(victim.StartingHealth());
    refs->EnemyHealthSlider->setValue(victim.CurrentHealth());
}

void Weapons::onMiss() {
    // Undoes the shortening left by an earlier hit, so a miss gets the full tracer again.
    if (shootEffect) shootEffect->setStartLifetimeMultiplier(bulletLife);
}

void Weapon::Shoot(iw::Vec3 direction) {
    Weapons::Shoot(direction);
    log().info("Shooting");
}

void Weapon::playSound() {
    if (AllRef* refs = AllRef::instance(); refs && refs->FXPlayerSound) refs->FXPlayerSound->play();
}

void Weapon::onHit(IDamageable& victim) {
    log().info("Player Health is Decreased - Weapon not mine");
    victim.TakeDamage(power);
    AllRef* refs = AllRef::instance();
    if (refs && refs->EnemyHealthSlider) refs->EnemyHealthSlider->setValue(victim.CurrentHealth());
}
