#include "engine/audio/clip_synth.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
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

// A boot on hard ground: a short dull thump with a little grit.
std::vector<float> footstep() {
    Noise noise(0xF007u);
    LowPass dull, grit;
    return synthesize(0.12f, [&](float t) {
        float n = noise.next();
        float thump = dull(n, 0.04f) * 4 * std::exp(-45 * t);
        float scuff = 0.25f * (grit(n, 0.3f) - dull(n, 0.04f)) * std::exp(-60 * t);
        return attack(t, 0.002f) * (thump + scuff);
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

float midiFrequency(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12); }

// A note or a beat of the music, `start` and `length` in beats; note 0 is a rest.
struct Step {
    int note;
    float beats;
};

// The loop the music is written into: voices that ring past its end wrap round to its start,
// so the last sample runs straight into the first.
class Loop {
public:
    Loop(float bpm, int bars) : beat(60 / bpm), samples(silence(beat * 4 * float(bars))) {}

    float beatSeconds() const { return beat; }
    // Adds voice(t) from `startBeat` for `seconds` of sound.
    template <class F>
    void add(float startBeat, float seconds, F&& voice) {
        size_t first = size_t(startBeat * beat * kSynthRate);
        size_t n = size_t(seconds * kSynthRate);
        for (size_t i = 0; i < n; ++i) samples[(first + i) % samples.size()] += voice(timeOf(i));
    }
    std::vector<float> take() { return std::move(samples); }

private:
    float beat;  // seconds
    std::vector<float> samples;
};

// Rises over `rise`, holds for `length`, then falls away over `fall` (seconds).
float envelope(float t, float length, float rise, float fall) {
    float up = std::min(t / rise, 1.0f);
    float down = t < length ? 1.0f : std::max(0.0f, 1 - (t - length) / fall);
    return up * down;
}

// A reedy lead: odd harmonics with a slight vibrato, fading a little as it holds.
void lead(Loop& loop, std::span<const Step> melody, float gain) {
    float at = 0;
    for (const Step& s : melody) {
        if (s.note > 0) {
            float f = midiFrequency(s.note), length = s.beats * loop.beatSeconds() * 0.9f;
            loop.add(at, length + 0.08f, [=](float t) {
                float w = kTwoPi * f * t * (1 + 0.004f * std::sin(kTwoPi * 5.5f * t));
                float tone = std::sin(w) + 0.3f * std::sin(3 * w) + 0.15f * std::sin(5 * w);
                return gain * envelope(t, length, 0.01f, 0.08f) * (0.7f + 0.3f * std::exp(-4 * t)) * tone;
            });
        }
        at += s.beats;
    }
}

// Soft sustained chords, one per bar.
void pads(Loop& loop, std::span<const std::array<int, 3>> chords, float gain) {
    float bar = 4 * loop.beatSeconds();
    for (size_t b = 0; b < chords.size(); ++b)
        for (int note : chords[b]) {
            float f = midiFrequency(note);
            loop.add(float(b) * 4, bar + 0.3f, [=](float t) {
                float tone = std::sin(kTwoPi * f * t) + 0.4f * std::sin(2 * kTwoPi * f * t);
                return gain * envelope(t, bar, 0.25f, 0.3f) * tone;
            });
        }
}

// A plucked bass: the bar's root on every beat given, an octave up on the offbeats.
void bass(Loop& loop, std::span<const int> roots, std::span<const float> beatsInBar, float gain) {
    for (size_t b = 0; b < roots.size(); ++b)
        for (float beat : beatsInBar) {
            bool offbeat = beat != std::floor(beat);
            float f = midiFrequency(roots[b] + (offbeat ? 12 : 0));
            float length = loop.beatSeconds() * 0.45f;
            loop.add(float(b) * 4 + beat, length + 0.05f, [=](float t) {
                float tone = std::sin(kTwoPi * f * t) + 0.4f * std::sin(2 * kTwoPi * f * t) +
                             0.15f * std::sin(3 * kTwoPi * f * t);
                return gain * envelope(t, length, 0.004f, 0.05f) * std::exp(-3 * t) * tone;
            });
        }
}

void kick(Loop& loop, float beat, float gain) {
    loop.add(beat, 0.3f, [gain, phase = 0.0f](float t) mutable {
        phase += kTwoPi * (50 + 100 * std::exp(-30 * t)) / kSynthRate;
        return gain * attack(t, 0.002f) * std::exp(-10 * t) * std::sin(phase);
    });
}

void snare(Loop& loop, float beat, float gain, uint32_t seed) {
    loop.add(beat, 0.22f, [gain, noise = Noise(seed)](float t) mutable {
        float body = 0.5f * std::sin(kTwoPi * 190 * t) * std::exp(-30 * t);
        return gain * attack(t, 0.001f) * (noise.next() * std::exp(-16 * t) + body);
    });
}

void hat(Loop& loop, float beat, float gain, uint32_t seed) {
    loop.add(beat, 0.06f, [gain, noise = Noise(seed), low = LowPass()](float t) mutable {
        float n = noise.next();
        return gain * attack(t, 0.0005f) * (n - low(n, 0.3f)) * std::exp(-70 * t);
    });
}

// Drums for every bar: kicks and snares on the beats given, hats on every eighth.
void drums(Loop& loop, int bars, std::span<const float> kicks, std::span<const float> snares) {
    for (int b = 0; b < bars; ++b) {
        float bar = float(b) * 4;
        for (float k : kicks) kick(loop, bar + k, 0.55f);
        for (float s : snares) snare(loop, bar + s, 0.28f, 0x5A5Au + uint32_t(b));
        for (int e = 0; e < 8; ++e) hat(loop, bar + float(e) * 0.5f, e % 2 ? 0.08f : 0.12f, 0x4A7u + uint32_t(b * 8 + e));
    }
}

// The menus' theme: a broad tune in A minor at 120 beats a minute, eight bars that loop.
std::vector<float> menuTheme() {
    Loop loop(120, 8);
    const Step melody[] = {
        {76, 1},   {72, 0.5f}, {74, 0.5f}, {76, 1},   {81, 1},                // Am
        {79, 0.5f}, {77, 0.5f}, {76, 1},   {72, 1},   {69, 1},                // F
        {67, 1},   {72, 0.5f}, {74, 0.5f}, {76, 1},   {79, 1},                // C
        {77, 1},   {76, 0.5f}, {74, 0.5f}, {71, 2},                           // G
        {76, 1},   {81, 1},   {79, 0.5f}, {76, 0.5f}, {72, 1},                // Am
        {74, 0.5f}, {76, 0.5f}, {77, 1},   {81, 1},   {79, 1},                // F
        {77, 0.5f}, {76, 0.5f}, {74, 1},   {71, 1},   {67, 1},                // G
        {68, 1},   {71, 1},   {76, 2},                                        // E
    };
    const std::array<int, 3> chords[] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62},
                                         {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {56, 59, 64}};
    const int roots[] = {45, 41, 48, 43, 45, 41, 43, 40};
    const float bassBeats[] = {0, 1, 1.5f, 2, 3, 3.5f};
    const float kicks[] = {0, 2}, snares[] = {1, 3};
    lead(loop, melody, 0.3f);
    pads(loop, chords, 0.05f);
    bass(loop, roots, bassBeats, 0.3f);
    drums(loop, 8, kicks, snares);
    return loop.take();
}

// The levels' theme: a driving riff in D minor at 140 beats a minute, eight bars that loop.
std::vector<float> levelTheme() {
    Loop loop(140, 8);
    const Step melody[] = {
        {74, 0.5f}, {74, 0.5f}, {77, 0.5f}, {81, 0.5f}, {79, 0.5f}, {77, 0.5f}, {76, 0.5f}, {77, 0.5f},  // Dm
        {74, 1},   {77, 0.5f}, {82, 1.5f}, {81, 1},                                                    // Bb
        {79, 0.5f}, {79, 0.5f}, {81, 0.5f}, {79, 0.5f}, {76, 1},   {72, 1},                            // C
        {73, 1},   {76, 1},   {81, 2},                                                                 // A
        {81, 0.5f}, {79, 0.5f}, {77, 0.5f}, {76, 0.5f}, {74, 1},   {77, 1},                            // Dm
        {82, 1},   {81, 0.5f}, {79, 0.5f}, {77, 1},   {74, 1},                                         // Bb
        {76, 0.5f}, {77, 0.5f}, {79, 1},   {84, 1},   {79, 1},                                         // C
        {81, 1},   {79, 0.5f}, {76, 0.5f}, {73, 2},                                                    // A
    };
    const std::array<int, 3> chords[] = {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52},
                                         {50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}};
    const int roots[] = {38, 34, 36, 33, 38, 34, 36, 33};
    const float bassBeats[] = {0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f};
    const float kicks[] = {0, 1, 2, 3}, snares[] = {1, 3};
    lead(loop, melody, 0.28f);
    pads(loop, chords, 0.04f);
    bass(loop, roots, bassBeats, 0.3f);
    drums(loop, 8, kicks, snares);
    return loop.take();
}

// The tick of an on-screen button.
std::vector<float> uiClick() {
    return synthesize(0.06f, [](float t) {
        return attack(t, 0.001f) * std::sin(kTwoPi * 1500 * t) * std::exp(-90 * t);
    });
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
    {"menu_theme", menuTheme},  {"level_theme", levelTheme}, {"ui_click", uiClick},
    {"footstep", footstep},
};

constexpr const char* kNames[] = {"engine_hum",     "cannon",         "explosion",  "gunfire",
                                  "splash",         "countdown_beep", "countdown_tick", "completion",
                                  "failure",        "menu_theme",     "level_theme",    "ui_click",
                                  "footstep"};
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
