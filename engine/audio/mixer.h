// A software mixer: adds every audible voice into a stereo buffer, resampled for its clip's
// rate and its pitch, attenuated with distance and panned toward the side it is heard from.
// The loopback backend runs it on every frame and keeps what it rendered, which is how tests
// hear what the game plays.
#pragma once

#include "engine/audio/audio_backend.h"

#include <span>
#include <vector>

namespace iw {

// The share of a placed voice's volume left at a distance from the listener.
float distanceGain(const VoiceSettings& s, float distance);

class Mixer {
public:
    explicit Mixer(int sampleRate = 48000);
    int sampleRate() const { return rate; }
    // Output frames in `seconds`; the fraction carries over, so frames add up to real time.
    int framesFor(float seconds);
    // Adds the voices into `out`: interleaved left, right; out.size() / 2 frames.
    void mix(const AudioFrame& frame, std::span<float> out) const;

private:
    void mixVoice(const AudioVoice& v, const AudioFrame& frame, std::span<float> out) const;

    int rate;
    double carry = 0;
};

class LoopbackBackend final : public AudioBackend {
public:
    explicit LoopbackBackend(int sampleRate = 48000) : mixer(sampleRate) {}
    const char* name() const override { return "loopback"; }
    void render(const AudioFrame& frame, float seconds) override;

    int sampleRate() const { return mixer.sampleRate(); }
    // Everything rendered since the last clear: interleaved left, right.
    std::span<const float> samples() const { return out; }
    void clear() { out.clear(); }

private:
    Mixer mixer;
    std::vector<float> out;
};

}  // namespace iw
