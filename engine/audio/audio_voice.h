// What an audio backend reads each frame: the listener, the pause of all audio, and a fixed
// array of voices, each one sound being played (a source's clip, a one-shot, or a sound at a
// point). Plain data: a backend walks it without allocating and without knowing components.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <cstdint>
#include <memory>
#include <span>

namespace iw {

enum class Rolloff { Logarithmic, Linear };

template <>
struct EnumNames<Rolloff> {
    static constexpr const char* names[] = {"Logarithmic", "Linear"};
};

enum class VoiceState { Free, Playing, Paused };

// How a voice sounds; a source writes these onto its voices every frame.
struct VoiceSettings {
    float volume = 1;        // 0..1
    float pitch = 1;         // playback speed, 0..3
    float spatialBlend = 0;  // 0 heard the same everywhere, 1 fully placed in the world
    float minDistance = 1;   // world units; closer sounds are not louder
    float maxDistance = 500;
    Rolloff rolloff = Rolloff::Logarithmic;
    bool loop = false;
    bool ignorePause = false;  // keeps playing through the pause of all audio
    Vec3 position{0};
};

struct AudioVoice {
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
    VoiceState state = VoiceState::Free;
    uint32_t serial = 0;   // a new, larger number each time the voice starts a sound
    uint32_t seeks = 0;    // counts jumps of `time` made by code, for device backends
    double time = 0;       // seconds into the clip
    bool oneShot = false;  // a one-shot or a sound at a point, not a source's own clip
    bool atPoint = false;  // a sound at a point, which belongs to the scene

    // Moving on now: playing, and not held by the pause of all audio.
    bool running(bool pausedAll) const {
        return state == VoiceState::Playing && (!pausedAll || settings.ignorePause);
    }
};

struct ListenerPose {
    Vec3 position{0};
    Quat rotation = identity();
};

struct AudioFrame {
    ListenerPose listener;
    float volume = 1;  // of everything heard
    bool paused = false;
    std::span<const AudioVoice> voices;
};

// A source's hold on a voice: stale once the voice ends or starts another sound.
struct VoiceHandle {
    int32_t index = -1;
    uint32_t serial = 0;
};

}  // namespace iw
