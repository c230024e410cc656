// The shared one-shot sound sources and particle effects of the gameplay scene: every actor
// plays the same objects, so playing one again restarts it at the new place.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class AudioSource;
class ParticleSystem;
}  // namespace iw

class SoundManager : public iw::Component {
public:
    static constexpr const char* typeName = "SoundManager";
    static void describe(iw::TypeBuilder& t);

    static SoundManager* Instance() { return _instance.get(); }

    iw::Ref<iw::AudioSource> fireSound, death, blast, transformingSound, missileLaunch;

    void onStart() override { _instance = this; }
    // Restarts the source from the beginning.
    void PlayEffect(iw::AudioSource* effect);
    void StopEffect(iw::AudioSource* effect);

private:
    static inline iw::Ref<SoundManager> _instance;
};

class EffectsManager : public iw::Component {
public:
    static constexpr const char* typeName = "EffectsManager";
    static void describe(iw::TypeBuilder& t);

    static EffectsManager* Instance() { return _instance.get(); }

    iw::Ref<iw::ParticleSystem> explosionEffect, oceanSplash, deathEffect, coinsEffect;

    void onStart() override { _instance = this; }
    // Plays the effect held in `effect` at the point. An effect whose object was deactivated
    // is replaced in the field by a fresh clone, which later calls use.
    void PlayEffect(iw::Ref<iw::ParticleSystem>& effect, iw::Vec3 playPoint);
    iw::ParticleSystem* CreateEffect(iw::ParticleSystem& effect);
    void StopEffect(iw::Ref<iw::ParticleSystem>& effect);

private:
    static inline iw::Ref<EffectsManager> _instance;
};
