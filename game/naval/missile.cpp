/*
 * Ends a missile in one of two ways, by a direct hit on an enemy or by a delayed Explode. Both
 * test and set the same used flag, so whichever comes first cancels the other.
 */
#include "game/naval/missile.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/naval/blast_damage.h"
#include "game/session/health.h"
#include "game/session/shared_players.h"

void Missile::describe(iw::TypeBuilder& t) { t.method("Explode", &Missile::Explode); }

void Missile::onTriggerEnter(iw::Collider& other) {
    if (used) return;
    if (!other.object().compareTag("Enemy")) {
        // The flag stays clear here, so an enemy touched during the 8 s still takes the direct
        // hit, and the pending blast then does nothing.
        invoke("Explode", kBlastDelay);
        return;
    }
    used = true;
    log().info("Damage is taken 1");
    if (EffectsManager* effects = EffectsManager::Instance())
        effects->PlayEffect(effects->explosionEffect, transform().position());
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->blast.get());
    // The effect, the sound and the missile itself are spent even if nothing damageable is found
    // here.
    if (auto* victim = other.object().getComponentInParent<IDamageable>(true)) {
        victim->TakeDamage(kDirectDamage);
        blast_damage::showEnemyBar(*victim);
        log().info("Damage is taken 2");
    }
    iw::destroy(object());
}

void Missile::Explode() {
    if (used) return;
    used = true;
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->blast.get());
    const auto hit = blast_damage::areaDamage(world(), transform().position(), kBlastRadius, kBlastDamage);
    for (size_t i = 0; i < hit.size(); ++i) log().info("Damage is taken");
    iw::destroy(object());
}
