/*
 * Mirrors the engine's voices onto OpenAL sources, with voice i of a frame driving slot i. Opening
 * picks the default device or falls back to a silent backend. After that, present sets the
 * listener and has follow compare each voice with what its slot last played, loading, seeking,
 * starting or pausing the source as needed. Clips are uploaded on first use and their buffers
 * shared by the voices that play them, until the backend is destroyed.
 */
#include "engine/audio/openal/openal_backend.h"

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace iw {

namespace {

// Applied after any rotation, so the rotation itself is still done in the engine's axes.
Vec3 toAl(Vec3 v) { return {v.x, v.y, -v.z}; }

// ALSA writes its own lines to the terminal while OpenAL looks for a device (on a machine
// without a sound card, a dozen); the game says in one line what it found.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<AudioBackend> OpenAlBackend::open(Log& log) {
    // Both silencing steps have to come before alcOpenDevice, which is what sets off the search
    // for a device.
    snd_lib_error_set_handler(quietAlsa);
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // OpenAL Soft's own error lines, unless asked for
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        log.info("No sound device: the game runs silent");
        return std::make_unique<SilentBackend>();
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // The context belongs to the device, so it goes first; the caller still gets a usable
        // backend.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        log.info("No sound device: the game runs silent");
        return std::make_unique<SilentBackend>();
    }
    // Needs a current context. Without it OpenAL would attenuate by distance a second time, on top
    // of the gain set in place.
    alDistanceModel(AL_NONE);
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    log.info(std::string("Sound device: ") + (name ? name : "?"));
    // The constructor is private, out of reach of make_unique.
    return std::unique_ptr<AudioBackend>(new OpenAlBackend(device, context));
}

OpenAlBackend::~OpenAlBackend() {
    // Sources go before buffers, as OpenAL refuses to delete a buffer still attached to a source.
    // The context must also stop being current before it is destroyed.
    for (Slot& s : slots)
        if (s.source) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
        }
    for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(static_cast<ALCdevice*>(device));
}

// Buffers are found by the clip's address. The entry holds a shared pointer to the clip, so that
// address cannot be reused by another clip while the entry exists.
unsigned OpenAlBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.buffer;
    std::span<const int16_t> pcm = clip->int16Samples();
    if (!clip->isInt16()) {
        // Float samples are clamped before scaling, since a value beyond 1 would not fit 16 bits:
        // 1.5 becomes 32767. The scratch vector may be reused for the next clip because
        // alBufferData copies the data.
        scratch.clear();
        for (float f : clip->floatSamples())
            scratch.push_back(int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767)));
        pcm = scratch;
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate());
    buffers.emplace(clip.get(), Buffer{clip, b});
    return b;
}

void OpenAlBackend::present(const AudioFrame& frame) {
    Vec3 p = toAl(frame.listener.position);
    Vec3 f = toAl(frame.listener.rotation * axis::forward), u = toAl(frame.listener.rotation * axis::up);
    const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1);
    if (slots.size() < frame.voices.size()) slots.resize(frame.voices.size());
    for (size_t i = 0; i < frame.voices.size(); ++i) follow(frame.voices[i], slots[i], frame);
}

void OpenAlBackend::follow(const AudioVoice& v, Slot& s, const AudioFrame& frame) {
    if (v.state == VoiceState::Free || !v.clip) {
        if (s.serial && s.source) alSourceStop(s.source);
        // Serial 0 marks a slot that follows no voice; the source is kept for the next one.
        s.serial = 0;
        return;
    }
    if (!s.source) alGenSources(1, &s.source);
    if (v.serial != s.serial) {
        // OpenAL rejects a new buffer on a playing or paused source, so the stop comes first. The
        // offset comes after the buffer it refers to.
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, ALint(bufferFor(v.clip)));
        alSourcef(s.source, AL_SEC_OFFSET, float(v.time));
        s.serial = v.serial;
        s.seeks = v.seeks;
        // The stop above can leave the source in AL_STOPPED, just like a sound that ran out.
        // Clearing this flag lets the new voice start below.
        s.started = false;
    } else if (v.seeks != s.seeks) {
        // A jump brings back a sound that OpenAL already played to its end.
        alSourcef(s.source, AL_SEC_OFFSET, float(v.time));
        s.seeks = v.seeks;
        s.started = false;
    }
    // Done before playing, so that a new sound does not begin with the gain or position of the
    // slot's previous voice.
    place(v, s, frame);
    bool run = v.running(frame.paused) && v.settings.pitch > 0;
    ALint state = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    if (run && state != AL_PLAYING) {
        // A sound that ended by itself stays ended until the engine frees its voice.
        if (!(state == AL_STOPPED && s.started)) {
            alSourcePlay(s.source);
            s.started = true;
        }
    } else if (!run && state == AL_PLAYING) {
        alSourcePause(s.source);
    }
}

// The level as the mixer computes it; placed voices (mostly spatial) sit at their point for
// OpenAL's panning, the others sit on the listener.
void OpenAlBackend::place(const AudioVoice& v, Slot& s, const AudioFrame& frame) {
    const VoiceSettings& vs = v.settings;
    float distance = glm::distance(vs.position, frame.listener.position);
    float level = vs.volume * frame.volume * lerp(1.0f, distanceGain(vs, distance), vs.spatialBlend);
    alSourcef(s.source, AL_GAIN, std::max(level, 0.0f));
    // OpenAL needs a pitch above zero. The lower bound is not heard, as follow pauses voices whose
    // pitch is 0 or less.
    alSourcef(s.source, AL_PITCH, std::clamp(vs.pitch, 0.01f, 3.0f));
    alSourcei(s.source, AL_LOOPING, vs.loop ? AL_TRUE : AL_FALSE);
    // Position is all or nothing here, while the level follows the blend: at 0.4 a voice stays
    // centred yet still fades with distance.
    bool placed = vs.spatialBlend >= 0.5f;
    alSourcei(s.source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
    Vec3 at = placed ? toAl(vs.position) : Vec3(0);
    alSource3f(s.source, AL_POSITION, at.x, at.y, at.z);
}

}  // namespace iw
