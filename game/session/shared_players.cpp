/*
 * Plays the scene's common sounds and particle effects by stopping and replaying one shared object
 * for each. Callers reach the managers through their instances, which are null until onStart, and
 * pass in one of the manager's own fields. An effect that is switched off is cloned first, and the
 * clone takes over the field.
 */
#include "game/session/shared_players.h"

#include "game/player/hit_shake.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"

void SoundManager::describe(iw::TypeBuilder& t) {
    t.field("fireSound", &SoundManager::fireSound)
        .field("death", &SoundManager::death)
        .field("blast", &SoundManager::blast)
        .field("transformingSound", &SoundManager::transformingSound)
        .field("missileLaunch", &SoundManager::missileLaunch);
}

void SoundManager::PlayEffect(iw::AudioSource* effect) {
    if (!effect) return;
    if (effect->isPlaying()) effect->stop();
    effect->play();
}

void SoundManager::StopEffect(iw::AudioSource* effect) {
    if (effect && effect->isPlaying()) effect->stop();
}

void EffectsManager::describe(iw::TypeBuilder& t) {
    t.field("explosionEffect", &EffectsManager::explosionEffect)
        .field("oceanSplash", &EffectsManager::oceanSplash)
        .field("deathEffect", &EffectsManager::deathEffect)
        .field("coinsEffect", &EffectsManager::coinsEffect);
}

void EffectsManager::PlayEffect(iw::Ref<iw::ParticleSystem>& effect, iw::Vec3 playPoint) {
    if (!effect) return;
    if (!effect->object().activeInHierarchy()) effect = CreateEffect(*effect);
    // The clone may come back without a particle system, which leaves the field null.
    if (!effect) return;
    effect->transform().setPosition(playPoint);
    if (effect->isPlaying()) effect->stop();
    effect->play();
    // The kind is told by the field's address, so a caller passing its own copy of the reference
    // gets the effect without the shake.
    if (&effect == &explosionEffect) HitShake::kick(playPoint, 1);
    if (&effect == &deathEffect) HitShake::kick(playPoint, 1.5f);
}

iw::ParticleSystem* EffectsManager::CreateEffect(iw::ParticleSystem& effect) {
    iw::SceneObject& copy = scene().instantiate(effect.object());
    // A clone of a switched-off effect would be switched off too and never show.
    copy.setActive(true);
    return copy.getComponent<iw::ParticleSystem>();
}

void EffectsManager::StopEffect(iw::Ref<iw::ParticleSystem>& effect) {
    if (effect && effect->isPlaying()) effect->stop();
}
