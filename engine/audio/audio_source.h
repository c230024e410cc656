// A sound on a scene object: its clip, played, paused and stopped by code or started when the
// source is enabled, and one-shots of other clips layered over it. Sounds of a source follow
// the object; with a spatial blend above 0 they are placed in the world and fade with
// distance. Disabling the source stops all its sounds.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"

#include <memory>
#include <vector>

namespace iw {

class Audio;

class AudioSource : public Component {
public:
    static constexpr const char* typeName = "AudioSource";
    static void describe(TypeBuilder& t);

    AssetRef<AudioClip> clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed, 0..3
    bool loop = false;
    bool playOnAwake = true;  // plays the clip whenever the source is enabled
    bool mute = false;
    float spatialBlend = 0;  // 0 heard the same everywhere, 1 placed at the object
    float minDistance = 1;   // world units
    float maxDistance = 500;
    Rolloff rolloff = Rolloff::Logarithmic;
    bool ignoreListenerPause = false;

    // Plays the clip from its start; on a paused source, goes on from where it paused. A
    // disabled source, or one without a clip, plays nothing.
    void play();
    void stop();   // the clip and every one-shot
    void pause();  // the clip and every one-shot, until unPause or play
    void unPause();
    // The clip or a one-shot is playing (also while all audio is paused).
    bool isPlaying() const;
    // Seconds into the clip; 0 when it is not playing.
    double playbackTime() const;
    void setPlaybackTime(double seconds);
    // Plays another clip once over this source, at its volume times `volumeScale`.
    void playOneShot(const AssetRef<AudioClip>& shot, float volumeScale = 1);
    void playOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale = 1);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class Audio;
    struct OneShot {
        VoiceHandle voice;
        float volumeScale;
    };

    VoiceSettings settings(float volumeScale) const;
    // Brings the source's voices in line with its fields and position; drops ended one-shots.
    void syncVoices(Audio& audio);
    template <class F>
    void forVoices(F&& fn);

    VoiceHandle main;
    std::vector<OneShot> oneShots;
    int32_t liveSlot = -1;
};

}  // namespace iw
