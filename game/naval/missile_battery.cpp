/*
 * Fires missiles at a set target or at the player for as long as the battery lives. onUpdate asks
 * aimedAt for the goal, counts time only while that is active and in range, and calls Launch when
 * the interval is full. Launch hands the goal to the clone's chaser component. Die ends this for
 * good through the flag that silent reads.
 */
#include "game/naval/missile_battery.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/services/minimap.h"
#include "game/naval/homing_missile.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

void MissileBattery::describe(iw::TypeBuilder& t) {
    t.field("missile", &MissileBattery::missile)
        .field("muzzle", &MissileBattery::muzzle)
        .field("target", &MissileBattery::target)
        .field("interval", &MissileBattery::interval)
        .field("firstDelay", &MissileBattery::firstDelay)
        .field("range", &MissileBattery::range)
        .field("launchSpeed", &MissileBattery::launchSpeed)
        .field("launchFlash", &MissileBattery::launchFlash)
        .field("deathEffect", &MissileBattery::deathEffect)
        .method("Launch", &MissileBattery::Launch)
        .method("Die", &MissileBattery::Die);
}

void MissileBattery::onStart() {
    health = object().getComponentInParent<Health>(true);
    // Starts the timer partly filled: with interval 5 and firstDelay 2 it begins at 3, so the
    // first launch comes after 2 s in range.
    timer = interval - firstDelay;
    if (!missile) log().error("MissileBattery " + object().path() + " has no missile template");
}

// Either sign of death is enough, so the battery falls quiet when its Health is dead even if Die
// has not run.
bool MissileBattery::silent() const { return died || (health && health->IsDead()); }

// Without a set target the battery looks for the player at most once a second and says once
// that there is none, so a scene without a player is not searched and logged every frame.
iw::Transform* MissileBattery::aimedAt() {
    if (target) return target.get();
    if (!player && time().time >= nextPlayerLookup) {
        nextPlayerLookup = time().time + 1;
        // The player found is kept, so the search is repeated only while there is none.
        player = scene().findFirst<Character>();
        if (!player && !reportedNoPlayer) {
            reportedNoPlayer = true;
            log().info("MissileBattery " + object().path() + " has no player to aim at");
        }
    }
    // Null while the player has no current controller; onUpdate then waits.
    return player && player->currentController ? &player->currentController->transform() : nullptr;
}

void MissileBattery::onUpdate() {
    if (silent()) return;
    iw::Transform* aim = aimedAt();
    if (!aim || !aim->object().activeInHierarchy()) return;
    // Returns before the timer grows, so leaving the range pauses the countdown without resetting
    // it.
    if (glm::length(aim->position() - transform().position()) > range) return;
    timer += time().delta;
    if (timer >= interval) Launch();
}

void MissileBattery::Launch() {
    // Reset even when there is no template, so such a battery tries again after a full interval
    // and not on every frame.
    timer = 0;
    if (!missile) return;
    iw::Transform& from = muzzle ? *muzzle : transform();
    iw::SceneObject& shot = scene().instantiate(*missile, from.position(), from.rotation());
    iw::Transform* aim = aimedAt();
    // The goal may be null when Launch is called directly; a HomingMissile then flies on without
    // steering and a missileL stays where it is.
    if (auto* homing = shot.getComponent<HomingMissile>()) homing->target = aim;
    if (auto* chaser = shot.getComponent<missileL>()) chaser->target = aim;
    // Switched on after the target is set, so the chaser has its goal from its first update.
    shot.setActive(true);
    // This is only a first push for a HomingMissile, whose own physics step replaces it with its
    // speed along the up axis. Zero leaves the body's velocity untouched.
    if (auto* body = shot.getComponent<iw::RigidBody>(); body && launchSpeed != 0)
        body->setVelocity(from.forward() * launchSpeed);
    if (launchFlash) {
        launchFlash->transform().setPosition(from.position());
        // Stopping first makes a flash still playing from the last launch begin anew.
        if (launchFlash->isPlaying()) launchFlash->stop();
        launchFlash->play();
    }
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->missileLaunch.get());
    ++launches;
}

// One kill, one objective step and one "EnemyKilled", however many hits come after.
void MissileBattery::Die() {
    if (died) return;
    died = true;
    log().info("Missile Battery Destroyed - " + object().name);
    if (deathEffect) deathEffect->play();
    if (EffectsManager* effects = EffectsManager::Instance())
        effects->PlayEffect(effects->explosionEffect, transform().position());
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->death.get());
    if (auto* map = world().service<iw::Minimap>()) map->removeMarker(object(), false);
    if (LevelManager* level = LevelManager::instance.get()) {
        // The count must drop before the check that reads the level's state, and the event follows
        // once both are done.
        level->Objectives -= 1;
        level->OnLevelCheck();
    }
    EventManager::TriggerEvent("EnemyKilled");
}
