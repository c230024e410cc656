/*
 * Spots a fresh start of the particle effect by comparing its state with that of the frame before.
 */
#include "game/naval/effect_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

void EffectSound::onLateUpdate() {
    auto* effect = object().getComponent<iw::ParticleSystem>();
    if (!effect) return;
    const bool playing = effect->isPlaying();
    const float t = effect->playbackTime();
    // Playback time jumping back, say from 1.8 to 0.1, reveals a restart with no stopped frame in
    // between.
    const bool restarted = playing && (!wasPlaying || t < lastTime);
    if (restarted)
        if (auto* sound = object().getComponent<iw::AudioSource>()) {
            sound->stop();
            sound->play();
        }
    wasPlaying = playing;
    lastTime = t;
}
