/*
 * Shares a fixed pool of voices among sources, one-shots and sounds at points. Callers hold an
 * index and a serial, so a handle goes stale once its voice is freed or taken for another sound.
 * In readInput the sources first write their settings onto their voices, then the backend renders
 * from the current times, and only after that do the times move on. At the end of the frame, draw
 * syncs the sources once more and presents the result.
 */
#include "engine/audio/audio.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/assert.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace iw {

namespace {
// A voice set free keeps its serial, so a device backend can tell which sound ended.
void setFree(AudioVoice& v) {
    uint32_t serial = v.serial;
    v = AudioVoice{};
    v.serial = serial;
}

// Float frame times add up to a hair under the clip's length; this much counts as the end.
constexpr double kEndSlack = 1e-5;
}  // namespace

Audio::Audio(std::unique_ptr<AudioBackend> backend, int voiceCount)
    : device(backend ? std::move(backend) : std::make_unique<SilentBackend>()),
      pool(size_t(std::max(voiceCount, 1))) {}

Audio::~Audio() = default;

Audio& audioOf(const Component& c) {
    Audio* audio = c.world().service<Audio>();
    IW_ASSERT(audio,
              "audio sources and listeners need the world's Audio service "
              "(world.addService(std::make_unique<Audio>()))");
    return *audio;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    device = backend ? std::move(backend) : std::make_unique<SilentBackend>();
}

VoiceHandle Audio::playClipAtPoint(std::shared_ptr<const AudioClip> clip, Vec3 point, float vol) {
    if (!clip) return {};
    VoiceSettings s;
    s.volume = std::clamp(vol, 0.0f, 1.0f);
    s.spatialBlend = 1;
    s.position = point;
    VoiceHandle h = start(std::move(clip), s, true);
    // start() resets the whole voice, so the mark can only be set afterwards; sceneUnloading finds
    // the voice by it.
    pool[size_t(h.index)].atPoint = true;
    return h;
}

VoiceHandle Audio::playClipAtPoint(const AssetRef<AudioClip>& clip, Vec3 point, float vol) {
    return playClipAtPoint(clip.asset, point, vol);
}

int Audio::playingVoiceCount() const {
    int n = 0;
    for (const AudioVoice& v : pool) n += v.state == VoiceState::Playing;
    return n;
}

AudioFrame Audio::frame() const { return {listenerPose(), volume, pausedAll, pool}; }

int Audio::takeVoice() {
    int oldestOneShot = -1, oldest = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        const AudioVoice& v = pool[i];
        if (v.state == VoiceState::Free) return int(i);
        // Serials grow with each start, so the smallest is the oldest sound. In a full pool with
        // serials 7 (a source's clip), 9 and 12 (one-shots), the voice with 9 is taken although
        // the clip is older.
        if (v.oneShot && (oldestOneShot < 0 || v.serial < pool[size_t(oldestOneShot)].serial))
            oldestOneShot = int(i);
        if (v.serial < pool[size_t(oldest)].serial) oldest = int(i);
    }
    // Logged once in the life of the service, as a busy game could otherwise repeat it with each
    // new sound.
    if (!reportedFull) {
        reportedFull = true;
        world().log().error(str("Audio: all ", pool.size(),
                                " voices are busy; the oldest sound is cut for a new one"));
    }
    return oldestOneShot >= 0 ? oldestOneShot : oldest;
}

VoiceHandle Audio::start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings,
                         bool oneShot) {
    IW_ASSERT(clip, "a voice starts with a clip");
    int index = takeVoice();
    AudioVoice& v = pool[size_t(index)];
    v = AudioVoice{};
    v.clip = std::move(clip);
    v.settings = settings;
    v.state = VoiceState::Playing;
    v.serial = nextSerial++;
    v.oneShot = oneShot;
    return {index, v.serial};
}

const AudioVoice* Audio::find(VoiceHandle h) const {
    if (h.index < 0 || size_t(h.index) >= pool.size()) return nullptr;
    const AudioVoice& v = pool[size_t(h.index)];
    // A freed voice keeps its serial, so a matching serial alone does not show that the sound is
    // still alive.
    return v.serial == h.serial && v.state != VoiceState::Free ? &v : nullptr;
}

AudioVoice* Audio::find(VoiceHandle h) {
    return const_cast<AudioVoice*>(std::as_const(*this).find(h));
}

void Audio::release(VoiceHandle& h) {
    if (AudioVoice* v = find(h)) setFree(*v);
    h = {};
}

ListenerPose Audio::listenerPose() const {
    if (listeners.empty()) return {};
    const Transform& t = listeners.all().front()->transform();
    return {t.position(), t.rotation()};
}

void Audio::readInput() {
    const Time& t = world().time();
    float seconds = clock == AudioClock::Unscaled ? t.unscaledDelta : t.delta;
    for (AudioSource* s : sources.all()) s->syncVoices(*this);
    device->render(frame(), seconds);
    advance(seconds);
}

void Audio::advance(float seconds) {
    for (AudioVoice& v : pool) {
        if (!v.running(pausedAll)) continue;
        // At pitch 2, a frame of 0.02 s moves the voice on by 0.04 s; at pitch 0 the time stays
        // where it is.
        v.time += double(seconds) * double(std::max(v.settings.pitch, 0.0f));
        double length = v.clip->length();
        if (v.time + kEndSlack < length) continue;
        // A loop keeps its overshoot: a 1 s clip that reached 1.03 s goes on from 0.03 s. A clip
        // of length zero is freed even when it loops, since fmod by zero gives NaN.
        if (v.settings.loop && length > 0) {
            v.time = std::fmod(v.time, length);
        } else {
            setFree(v);
        }
    }
}

void Audio::draw() {
    // Repeated here so that fields changed and objects moved since readInput reach the backend in
    // the same frame.
    for (AudioSource* s : sources.all()) s->syncVoices(*this);
    device->present(frame());
}

void Audio::sceneUnloading(Scene&) {
    for (AudioVoice& v : pool)
        if (v.atPoint) setFree(v);
}

}  // namespace iw
