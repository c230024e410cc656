/*
 * Turns one call of Shoot into everything a shot does: flashes, sounds, a visible bullet and the
 * ray that deals damage. All of it is aimed by laserPoint, so an empty laserPoint means no shot at
 * all. Bullet and ray are independent: the damage lands within the call, while the bullet is
 * removed by its own timer.
 */
#include "game/shooter/weapon_hook.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "game/session/all_ref.h"
#include "game/session/health.h"
#include "game/session/shared_players.h"

namespace MTP {

namespace {
constexpr float kImpactLife = 1.0f;  // seconds
}

void WeaponHook::describe(iw::TypeBuilder& t) {
    t.field("power", &WeaponHook::power)
        .field("leftHandIk", &WeaponHook::leftHandIk)
        .field("laserPoint", &WeaponHook::laserPoint)
        .field("BulletPref", &WeaponHook::BulletPref)
        .field("bulletspeed", &WeaponHook::bulletspeed)
        .field("laserLine", &WeaponHook::laserLine)
        .field("impactPref", &WeaponHook::impactPref)
        .method("Shoot", &WeaponHook::Shoot);
}

// Replaces whatever the list held with the particle systems found on the gun and its children.
// Shoot still checks each one, since a reference can go empty later.
void WeaponHook::onCreate() {
    particels.clear();
    for (iw::ParticleSystem* p : object().getComponentsInChildren<iw::ParticleSystem>(true))
        particels.emplace_back(p);
}

void WeaponHook::Shoot() {
    if (!laserPoint) return;
    for (auto& p : particels) {
        if (!p) continue;
        p->transform().setRotation(laserPoint->rotation());
        p->play();
    }
    const iw::Vec3 direction = laserPoint->forward();
    // Either sound source may be missing; the shot goes on without it.
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->fireSound.get());
    AllRef* refs = AllRef::instance();
    if (refs && refs->FXPlayerSound) refs->FXPlayerSound->play();
    spawnBullet(direction);
    strike(laserPoint->position(), direction);
}

void WeaponHook::spawnBullet(iw::Vec3 direction) const {
    if (!BulletPref) return;
    iw::SceneObject& bullet =
        scene().instantiate(*BulletPref, laserPoint->position(), laserPoint->rotation());
    bullet.setActive(true);
    // direction is already the muzzle's forward, so at the default bulletspeed of 150 the velocity
    // is 151 times that vector.
    if (auto* body = bullet.getComponent<iw::RigidBody>())
        body->setVelocity(direction + laserPoint->forward() * bulletspeed);
    iw::destroy(bullet, kBulletLife);
}

void WeaponHook::strike(iw::Vec3 origin, iw::Vec3 direction) const {
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return;
    const auto hit = physics->raycast(origin, direction, kRange);
    if (!hit || !hit->object) return;
    // The impact comes before the check for a target, so a wall that takes no damage shows one
    // too.
    if (impactPref) {
        iw::SceneObject& impact =
            scene().instantiate(*impactPref, hit->point, iw::identity());
        impact.setActive(true);
        iw::destroy(impact, kImpactLife);
    }
    // Searching up the parents lets a hit on a child part damage the owner above it.
    auto* target = hit->object->getComponentInParent<IDamageable>(true);
    if (!target) return;
    // Damage comes before the bar is filled, so the bar shows the health left after this hit.
    target->TakeDamage(power);
    AllRef* refs = AllRef::instance();
    if (!refs || !refs->EnemyHealthSlider) return;
    iw::Slider& bar = *refs->EnemyHealthSlider;
    bar.object().setActive(true);
    bar.setMaxValue(target->StartingHealth());
    bar.setValue(target->CurrentHealth());
}

}  // namespace MTP
