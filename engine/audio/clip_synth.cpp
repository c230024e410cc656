#include "engine/audio/clip_synth.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace iw {

namespace {

constexpr float kTwoPi = glm::two_pi<float>();
constexpr float kPeak = 0.9f;

// Repeatable white noise in -1..1 (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state;
};

// A one-pole low-pass filter: `amount` near 0 keeps only the rumble, 1 lets everything by.
class LowPass {
public:
    float operator()(float x, float amount) { return y += (x - y) * amount; }

private:
    float y = 0;
};

std::vector<float> silence(float seconds) {
    return std::vector<float>(size_t(seconds * kSynthRate));
}
float timeOf(size_t i) { return float(i) / float(kSynthRate); }
float attack(float t, float seconds) { return std::min(t / seconds, 1.0f); }

// A sound of that length, sample by sample from the time in seconds.
template <class F>
std::vector<float> synthesize(float seconds, F&& sampleAt) {
    auto s = silence(seconds);
    for (size_t i = 0; i < s.size(); ++i) s[i] = sampleAt(timeOf(i));
    return s;
}

// Scales the loudest sample to the common peak, so every sound sits at the same level.
void normalize(std::vector<float>& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : s) v *= kPeak / peak;
}

// Every frequency is a whole number of cycles per second and the clip one second long, so
// the last sample runs straight into the first.
std::vector<float> engineHum() {
    return synthesize(1, [](float t) {
        float tone = 0.6f * std::sin(kTwoPi * 55 * t) + 0.3f * std::sin(kTwoPi * 110 * t) +
                     0.15f * std::sin(kTwoPi * 165 * t);
        return tone * (1 + 0.2f * std::sin(kTwoPi * 6 * t));
    });
}

std::vector<float> cannon() {
    Noise noise(0xC0FFEEu);
    LowPass body;
    float phase = 0;
    return synthesize(1.2f, [&](float t) {
        phase += kTwoPi * (40 + 80 * std::exp(-8 * t)) / kSynthRate;  // a falling boom
        float boom = std::sin(phase) * std::exp(-4 * t);
        float blast = body(noise.next(), 0.1f) * std::exp(-12 * t);
        return attack(t, 0.002f) * (boom + 2 * blast);
    });
}

std::vector<float> explosion() {
    Noise noise(0xB00Bu);
    LowPass roar;
    return synthesize(2, [&](float t) {
        float cutoff = 0.02f + 0.28f * std::exp(-3 * t);  // darker as it dies away
        float rumble = 0.4f * std::sin(kTwoPi * 35 * t) * std::exp(-1.5f * t);
        return attack(t, 0.005f) * (roar(noise.next(), cutoff) * 3 * std::exp(-2 * t) + rumble);
    });
}

std::vector<float> gunfire() {
    Noise noise(0x6u);
    LowPass low;
    return synthesize(0.25f, [&](float t) {
        float n = noise.next();
        float crack = (n - low(n, 0.05f)) * std::exp(-30 * t);  // noise without its lows
        float thump = 0.6f * std::sin(kTwoPi * 180 * t) * std::exp(-40 * t);
        return attack(t, 0.0005f) * (crack + thump);
    });
}

std::vector<float> splash() {
    Noise noise(0x5EAu);
    LowPass wide, narrow;
    return synthesize(1, [&](float t) {
        float n = noise.next();
        float band = wide(n, 0.25f) - narrow(n, 0.03f);
        float flutter = 1 + 0.3f * std::sin(kTwoPi * 13 * t);
        return attack(t, 0.05f) * band * flutter * std::exp(-4 * t);
    });
}

struct Note {
    float frequency;  // Hz
    float start;      // seconds
};

// Bell-like notes, each ringing on under the next.
std::vector<float> notes(std::span<const Note> melody, float seconds, float vibrato) {
    auto s = silence(seconds);
    for (const Note& n : melody) {
        for (size_t i = size_t(n.start * kSynthRate); i < s.size(); ++i) {
            float t = timeOf(i) - n.start;
            float f = n.frequency * (1 + vibrato * std::sin(kTwoPi * 5 * t));
            float tone = std::sin(kTwoPi * f * t) + 0.3f * std::sin(2 * kTwoPi * f * t);
            s[i] += attack(t, 0.005f) * std::exp(-3 * t) * tone;
        }
    }
    return s;
}

std::vector<float> countdownBeep() {
    return synthesize(0.15f, [](float t) {
        float fade = std::min({t / 0.005f, (0.15f - t) / 0.005f, 1.0f});
        return std::sin(kTwoPi * 880 * t) * std::max(fade, 0.0f);
    });
}

// One beep at the start of each second, for a countdown source that loops it.
std::vector<float> countdownTick() {
    return synthesize(1, [](float t) {
        if (t >= 0.15f) return 0.0f;
        float fade = std::min({t / 0.005f, (0.15f - t) / 0.005f, 1.0f});
        return std::sin(kTwoPi * 880 * t) * std::max(fade, 0.0f);
    });
}

std::vector<float> completion() {
    const Note rising[] = {{523.25f, 0}, {659.25f, 0.15f}, {783.99f, 0.3f}, {1046.5f, 0.45f}};
    return notes(rising, 1.2f, 0);
}

std::vector<float> failure() {
    const Note falling[] = {{392.0f, 0}, {311.13f, 0.3f}, {261.63f, 0.6f}};
    return notes(falling, 1.4f, 0.01f);
}

struct Generator {
    const char* name;
    std::vector<float> (*make)();
};

constexpr Generator kGenerators[] = {
    {"engine_hum", engineHum},  {"cannon", cannon},   {"explosion", explosion},
    {"gunfire", gunfire},       {"splash", splash},   {"countdown_beep", countdownBeep},
    {"countdown_tick", countdownTick},
    {"completion", completion}, {"failure", failure},
};

constexpr const char* kNames[] = {"engine_hum",     "cannon",     "explosion", "gunfire", "splash",
                                  "countdown_beep", "countdown_tick", "completion", "failure"};
static_assert(std::size(kNames) == std::size(kGenerators));

}  // namespace

std::span<const char* const> generatedClipNames() { return kNames; }

std::shared_ptr<AudioClip> generateClip(std::string_view name) {
    for (const Generator& g : kGenerators) {
        if (name != g.name) continue;
        std::vector<float> samples = g.make();
        normalize(samples);
        return std::make_shared<AudioClip>(std::string(name), 1, kSynthRate, std::move(samples));
    }
    return nullptr;
}

}  // namespace iw
