// The world's audio: a fixed pool of voices, the live sources and listener, the pause of all
// audio and the backend that makes the sound. Playback moves on once a frame, when services
// read input (before every update), by the frame's unscaled time, as a real device plays on
// whatever the game's time scale (or by scaled time, when `clock` says so): a voice that does
// not loop ends by itself at the end of its clip, sooner or later with its pitch. So a sound
// started in one frame has played one frame's time when the next frame's updates look at it.
// Add it before the scene loads:
// `world.addService(std::make_unique<Audio>())`; sources and listeners need it.
#pragma once

#include "engine/audio/audio_backend.h"
#include "engine/core/live_list.h"
#include "engine/core/service.h"

#include <memory>
#include <span>
#include <vector>

namespace iw {

class AudioSource;
class AudioListener;
class Component;
template <class T>
class AssetRef;

enum class AudioClock { Unscaled, Scaled };

class Audio : public Service {
public:
    static constexpr int kDefaultVoices = 64;

    explicit Audio(std::unique_ptr<AudioBackend> backend = nullptr,
                   int voiceCount = kDefaultVoices);
    ~Audio() override;

    // The pause of all audio ("listener pause"): every voice stands still where it is, one-
    // shots and sounds at points too, except sources that ignore the pause; resuming goes on
    // from there. It lasts across scene loads until resumed.
    void setPaused(bool on) { pausedAll = on; }
    bool paused() const { return pausedAll; }
    float volume = 1;  // of everything heard, 0..1
    AudioClock clock = AudioClock::Unscaled;

    // A one-shot placed at a point in the world, tied to no object: it plays to its end, or
    // until the scene unloads.
    VoiceHandle playClipAtPoint(std::shared_ptr<const AudioClip> clip, Vec3 point,
                                float volume = 1);
    VoiceHandle playClipAtPoint(const AssetRef<AudioClip>& clip, Vec3 point, float volume = 1);

    std::span<const AudioVoice> voices() const { return pool; }
    int playingVoiceCount() const;
    AudioFrame frame() const;
    AudioBackend& backend() { return *device; }
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // For sources: voices by handle. `start` takes a free voice, or cuts the oldest one-shot
    // (else the oldest sound) when every voice is busy.
    VoiceHandle start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings,
                      bool oneShot);
    AudioVoice* find(VoiceHandle h);
    const AudioVoice* find(VoiceHandle h) const;
    void release(VoiceHandle& h);
    void join(AudioSource& s, int32_t& slot) { sources.add(s, slot); }
    void leave(AudioSource&, int32_t& slot) { sources.remove(slot); }
    void join(AudioListener& l, int32_t& slot) { listeners.add(l, slot); }
    void leave(AudioListener&, int32_t& slot) { listeners.remove(slot); }

    void readInput() override;  // playback moves on, before the frame's hooks
    void draw() override;       // the backend gets the state the frame left
    void sceneUnloading(Scene&) override;

private:
    int takeVoice();
    void advance(float seconds);
    ListenerPose listenerPose() const;

    std::unique_ptr<AudioBackend> device;
    std::vector<AudioVoice> pool;
    LiveList<AudioSource> sources;
    LiveList<AudioListener> listeners;
    uint32_t nextSerial = 1;
    bool pausedAll = false;
    bool reportedFull = false;
};

// The world's Audio service; a programming error when the world has none.
Audio& audioOf(const Component& c);

}  // namespace iw
