/*
 * Carries a shell from its first contact to its blast. The contact notes whether an enemy was
 * touched, picks the effect for water or for anything else, and hands over to Explode, which plays
 * the sound, deals the area damage and destroys the object. Explode can also be called by name;
 * the spent flag is shared, so only one blast comes of it.
 */
#include "game/naval/bullet_time.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/slider.h"
#include "game/naval/blast_damage.h"
#include "game/naval/layers.h"
#include "game/session/all_ref.h"
#include "game/session/health.h"
#include "game/session/shared_players.h"

void BulletTime::describe(iw::TypeBuilder& t) {
    t.field("attackMask", &BulletTime::attackMask)
        .field("isEnemyDetected", &BulletTime::isEnemyDetected)
        .method("Explode", &BulletTime::Explode);
}

void BulletTime::onEnable() { attackMask = int(layers::kBodyMask); }

void BulletTime::onTriggerEnter(iw::Collider& other) {
    if (spent) return;
    iw::SceneObject& hit = other.object();
    // Must be set before Explode, which reads it to decide on the health bars. It describes the
    // object touched, not each victim of the blast.
    isEnemyDetected = hit.compareTag("Enemy");
    log().info(iw::str("Collided - ", hit.layer, " ", hit.name, " ", attackMask));
    if (EffectsManager* effects = EffectsManager::Instance()) {
        auto& effect = hit.layer == layers::kWater ? effects->oceanSplash : effects->explosionEffect;
        effects->PlayEffect(effect, transform().position());
    }
    Explode();
}

void BulletTime::Explode() {
    if (spent) return;
    // Raised before any damage goes out, so a contact or call that comes back in meanwhile returns
    // at once.
    spent = true;
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->blast.get());
    for (IDamageable* victim : blast_damage::areaDamage(world(), transform().position(), kBlastRadius, kDamage))
        if (isEnemyDetected) blast_damage::showEnemyBar(*victim);
    iw::destroy(object());
}

void DestroyableObject::describe(iw::TypeBuilder& t) {
    t.field("lifeTime", &DestroyableObject::lifeTime);
}

void DestroyableObject::onEnable() { iw::destroy(object(), lifeTime); }
