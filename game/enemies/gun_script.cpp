/*
 * Fires the soldier's hitscan shots. Patrol calls Shoot on each physics step of a ranged attack,
 * and NextTimeToFire decides which of those calls becomes a shot. A shot casts one ray, shows a
 * tracer to where it ended, hurts the player if struck and leaves a short-lived impact effect. The
 * tracer is hidden again by a timed call to HideTracer.
 */
#include "game/enemies/gun_script.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "game/enemies/patrol.h"
#include "game/session/all_ref.h"
#include "game/session/health.h"

#include <glm/gtx/norm.hpp>

void GunScript::describe(iw::TypeBuilder& t) {
    // showTracer schedules HideTracer by this string, so the two names must stay the same.
    t.field("Damage", &GunScript::Damage)
        .field("Range", &GunScript::Range)
        .field("MuzzleFlash", &GunScript::MuzzleFlash)
        .field("Impact", &GunScript::Impact)
        .field("FireRate", &GunScript::FireRate)
        .field("NextTimeToFire", &GunScript::NextTimeToFire)
        .field("FireSound", &GunScript::FireSound)
        .field("fwd", &GunScript::fwd)
        .field("Tracer", &GunScript::Tracer)
        .method("Shoot", &GunScript::Shoot)
        .method("HideTracer", &GunScript::HideTracer);
}

void GunScript::onStart() {
    GunPlay = object().getComponent<iw::AudioSource>();
    if (GunPlay) GunPlay->clip = FireSound;
    HideTracer();
}

iw::Vec3 GunScript::muzzlePosition() const {
    return MuzzleFlash ? MuzzleFlash->transform().position() : transform().position();
}

// A shot goes only when the fire rate allows one: the ray, the damage, the log line and the
// impact all belong to that shot.
void GunScript::Shoot() {
    iw::SceneObject* target = Patrol::playerTarget();
    if (!target) return;
    // Refreshed on every call with a target, even when the fire rate then refuses the shot.
    fwd = target->transform().position() - muzzlePosition();
    if (float(time().time) <= NextTimeToFire) return;
    // With FireRate 4, a shot at 10.0 s blocks further ones until after 10.25 s.
    NextTimeToFire = float(time().time) + 1 / FireRate;
    ++shots;
    if (GunPlay) GunPlay->play();
    if (MuzzleFlash && !MuzzleFlash->isPlaying()) MuzzleFlash->play();
    auto* physics = world().service<iw::PhysicsWorld>();
    // A zero vector cannot be normalized. The shot is already counted and heard by this point.
    if (!physics || glm::length2(fwd) == 0) return;
    // The ray starts one unit above the muzzle and runs parallel to fwd, so it passes one unit
    // above the target's origin.
    const iw::Vec3 from = muzzlePosition() + iw::axis::up;
    const auto hit = physics->raycast(from, glm::normalize(fwd), Range);
    // Drawn before the hit is examined, so a miss shows too, out to the full Range.
    showTracer(muzzlePosition(), hit ? hit->point : from + glm::normalize(fwd) * Range);
    if (!hit || !hit->object) return;
    iw::SceneObject& struck = *hit->object;
    // A car gets the impact effect but no damage from here.
    if (!struck.compareTag("Player") && !struck.compareTag("Car")) return;
    if (struck.compareTag("Player")) hurtPlayer(struck);
    if (!Impact) return;
    iw::SceneObject& impact =
        scene().instantiate(*Impact, hit->point, iw::lookRotation(struck.transform().forward()));
    impact.setActive(true);
    temporaryImpact = &impact;
    iw::destroy(impact, kImpactLife);
}

void GunScript::hurtPlayer(iw::SceneObject& struck) {
    // Damage goes through IDamageable; the Health looked up next serves only the log, which
    // therefore shows the value after this hit.
    if (auto* victim = struck.getComponentInParent<IDamageable>(true)) victim->TakeDamage(Damage);
    AllRef* refs = AllRef::instance();
    Health* playerHealth = refs && refs->PlayerHealth ? refs->PlayerHealth.get() : struck.getComponentInParent<Health>(true);
    if (!playerHealth) return;
    log().info(iw::str(playerHealth->CurrentHealth()));
    if (playerHealth->CurrentHealth() <= 0) log().info("Player Health is ZERO - GameOVEWR ");
}

void GunScript::showTracer(iw::Vec3 from, iw::Vec3 to) {
    if (!Tracer) return;
    // The points are world positions, so the line must not apply its own object's transform to
    // them.
    Tracer->useWorldSpace = true;
    const iw::Vec3 points[] = {from, to};
    Tracer->setPositions(points);
    Tracer->setEnabled(true);
    // Without this, the previous shot's pending hide would cut the new line short once shots come
    // less than 0.08 s apart, above 12.5 a second.
    cancelInvoke("HideTracer");
    invoke("HideTracer", kTracerLife);
}

void GunScript::HideTracer() {
    if (Tracer) Tracer->setEnabled(false);
}
