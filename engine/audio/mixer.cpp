/*
 * Sums a frame's running voices into interleaved stereo, adding to what the buffer already holds.
 * Left and right gains are worked out once per voice and call from volume, distance and direction;
 * the clip is then stepped through at a pace set by pitch and the two sample rates. The mixer
 * stores no playback position: a call starts from the voice's own time.
 */
#include "engine/audio/mixer.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace iw {

namespace {

struct Gains {
    float left;
    float right;
};

// Full level on both ears in the middle; toward one side the other ear fades out.
Gains panGains(const AudioVoice& v, const AudioFrame& frame) {
    const VoiceSettings& s = v.settings;
    Vec3 local = glm::conjugate(frame.listener.rotation) * (s.position - frame.listener.position);
    float distance = glm::length(local);
    float level = s.volume * frame.volume * lerp(1.0f, distanceGain(s, distance), s.spatialBlend);
    float pan = distance > 1e-6f ? std::clamp(local.x / distance, -1.0f, 1.0f) * s.spatialBlend : 0;
    // Pan 0 gives both ears 1.41 * 0.71 = 1. Pan 0.5 gives 0.54 left and 1.31 right, cut to 1, so
    // only the far ear drops.
    float angle = (pan + 1) * glm::quarter_pi<float>();
    float root2 = glm::root_two<float>();
    return {level * std::min(1.0f, root2 * std::cos(angle)),
            level * std::min(1.0f, root2 * std::sin(angle))};
}

// The clip's sample between frames, blended linearly; past the end it wraps or is silent.
float sampleAt(const AudioClip& c, double position, int channel, bool loop) {
    int i0 = int(position);
    float frac = float(position - i0);
    int i1 = i0 + 1;
    // The last frame has no successor: a loop blends it toward frame 0, a single play toward
    // silence.
    if (i1 >= c.frames()) {
        if (!loop) return c.sample(i0, channel) * (1 - frac);
        i1 = 0;
    }
    return c.sample(i0, channel) * (1 - frac) + c.sample(i1, channel) * frac;
}

}  // namespace

float distanceGain(const VoiceSettings& s, float distance) {
    // Keeps the divisor above zero and hi no lower than lo. With distances 2 and 10, a voice at 6
    // gets 0.5 under linear rolloff and 0.33 otherwise.
    float lo = std::max(s.minDistance, 1e-4f), hi = std::max(s.maxDistance, lo);
    if (distance <= lo) return 1;
    if (s.rolloff == Rolloff::Linear)
        return hi > lo ? std::clamp((hi - distance) / (hi - lo), 0.0f, 1.0f) : 0.0f;
    return lo / std::min(distance, hi);
}

Mixer::Mixer(int sampleRate) : rate(sampleRate) {}

int Mixer::framesFor(float seconds) {
    // At 22050 Hz, steps of 1/64 s are 344.53 frames: the first call gives 344, the second 345.
    carry += double(seconds) * rate;
    int frames = int(carry);
    carry -= frames;
    return frames;
}

void Mixer::mix(const AudioFrame& frame, std::span<float> out) const {
    for (const AudioVoice& v : frame.voices)
        if (v.clip && v.clip->frames() > 0 && v.running(frame.paused)) mixVoice(v, frame, out);
}

void Mixer::mixVoice(const AudioVoice& v, const AudioFrame& frame, std::span<float> out) const {
    const AudioClip& c = *v.clip;
    Gains g = panGains(v, frame);
    const double frames = c.frames();
    double position = v.time * c.sampleRate();
    const double step = double(std::max(v.settings.pitch, 0.0f)) * c.sampleRate() / rate;
    const int right = c.channels() > 1 ? 1 : 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        if (position >= frames) {
            if (!v.settings.loop) break;
            position = std::fmod(position, frames);
        }
        out[i] += g.left * sampleAt(c, position, 0, v.settings.loop);
        out[i + 1] += g.right * sampleAt(c, position, right, v.settings.loop);
        position += step;
    }
}

void LoopbackBackend::render(const AudioFrame& frame, float seconds) {
    size_t start = out.size();
    // The new frames start as zeros because mix adds to them.
    out.resize(start + 2 * size_t(mixer.framesFor(seconds)), 0.0f);
    mixer.mix(frame, std::span<float>(out).subspan(start));
}

}  // namespace iw
