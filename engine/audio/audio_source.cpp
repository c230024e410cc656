/*
 * Plays a component's clip and one-shots through voices that the Audio service owns, keeping
 * handles to them. Each use looks the voice up again, since it may have ended or been cut for
 * another sound. Playing, pausing and stopping act on the voices at once, while changed fields and
 * movement reach them when Audio calls syncVoices, before playback moves on and again at the end
 * of the frame. Enabling joins the service's list before playing, and disabling stops the sounds
 * before leaving it.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/core/transform.h"

#include <algorithm>

namespace iw {

namespace {
constexpr float kHighestPitch = 3;
constexpr size_t kUsualOneShots = 4;
}  // namespace

void AudioSource::describe(TypeBuilder& t) {
    using S = AudioSource;
    t.field("clip", &S::clip)
        .field("volume", &S::volume)
        .field("pitch", &S::pitch)
        .field("loop", &S::loop)
        .field("playOnAwake", &S::playOnAwake)
        .field("mute", &S::mute)
        .field("spatialBlend", &S::spatialBlend)
        .field("minDistance", &S::minDistance)
        .field("maxDistance", &S::maxDistance)
        .field("rolloff", &S::rolloff)
        .field("ignoreListenerPause", &S::ignoreListenerPause);
    t.method("Play", &S::play).method("Stop", &S::stop).method("Pause", &S::pause);
}

VoiceSettings AudioSource::settings(float volumeScale) const {
    VoiceSettings s;
    // Both factors are clamped before they are multiplied: a volume of 0.5 with a scale of 2 gives
    // 0.5, not 1.
    s.volume = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::clamp(volumeScale, 0.0f, 1.0f);
    s.pitch = std::clamp(pitch, 0.0f, kHighestPitch);
    s.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.rolloff = rolloff;
    s.loop = loop;
    s.ignorePause = ignoreListenerPause;
    s.position = transform().position();
    return s;
}

template <class F>
void AudioSource::forVoices(F&& fn) {
    // Handles whose voice has ended are skipped here and not removed; syncVoices drops them.
    Audio& audio = audioOf(*this);
    if (AudioVoice* v = audio.find(main)) fn(*v);
    for (OneShot& shot : oneShots)
        if (AudioVoice* v = audio.find(shot.voice)) fn(*v);
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || !clip) return;
    Audio& audio = audioOf(*this);
    const AudioVoice* v = audio.find(main);
    // Read before unPause(), which sets the voice back to Playing and would hide that it had been
    // paused.
    bool mainPaused = v && v->state == VoiceState::Paused;
    unPause();  // a pause lasts until play, for the one-shots too
    if (mainPaused) return;
    // Reached when the clip is playing or has no voice. A playing one is cut and begins again from
    // zero, so the source holds one voice for its clip at a time.
    audio.release(main);
    main = audio.start(clip.asset, settings(1), false);
}

void AudioSource::stop() {
    Audio& audio = audioOf(*this);
    audio.release(main);
    for (OneShot& shot : oneShots) audio.release(shot.voice);
    oneShots.clear();
}

void AudioSource::pause() {
    forVoices([](AudioVoice& v) {
        if (v.state == VoiceState::Playing) v.state = VoiceState::Paused;
    });
}

void AudioSource::unPause() {
    forVoices([](AudioVoice& v) {
        if (v.state == VoiceState::Paused) v.state = VoiceState::Playing;
    });
}

bool AudioSource::isPlaying() const {
    const Audio& audio = audioOf(*this);
    auto playing = [&](VoiceHandle h) {
        const AudioVoice* v = audio.find(h);
        return v && v->state == VoiceState::Playing;
    };
    return playing(main) ||
           std::ranges::any_of(oneShots, [&](const OneShot& s) { return playing(s.voice); });
}

double AudioSource::playbackTime() const {
    const AudioVoice* v = audioOf(*this).find(main);
    return v ? v->time : 0.0;
}

void AudioSource::setPlaybackTime(double seconds) {
    AudioVoice* v = audioOf(*this).find(main);
    if (!v) return;
    // A voice set to the very end is freed the next time it advances, or wraps around if it loops.
    v->time = std::clamp(seconds, 0.0, v->clip->length());
    ++v->seeks;
}

void AudioSource::playOneShot(const AssetRef<AudioClip>& shot, float volumeScale) {
    playOneShot(shot.asset, volumeScale);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale) {
    if (!isActiveAndEnabled() || !shot) return;
    VoiceSettings s = settings(volumeScale);
    // settings() copies the source's loop flag, which would keep a one-shot from ever ending;
    // syncVoices clears it again for the same reason.
    s.loop = false;
    VoiceHandle h = audioOf(*this).start(std::move(shot), s, true);
    // The scale is kept because syncVoices works out the volume anew from the source's fields.
    oneShots.push_back({h, volumeScale});
}

void AudioSource::syncVoices(Audio& audio) {
    if (AudioVoice* v = audio.find(main)) {
        v->settings = settings(1);
    } else {
        main = {};
    }
    // Has to come before the loop below, which uses each voice it finds without a null check.
    std::erase_if(oneShots, [&](const OneShot& s) { return !audio.find(s.voice); });
    for (OneShot& shot : oneShots) {
        AudioVoice* v = audio.find(shot.voice);
        v->settings = settings(shot.volumeScale);
        v->settings.loop = false;
    }
}

void AudioSource::onCreate() { oneShots.reserve(kUsualOneShots); }

void AudioSource::onEnable() {
    audioOf(*this).join(*this, liveSlot);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    audioOf(*this).leave(*this, liveSlot);
}

}  // namespace iw
