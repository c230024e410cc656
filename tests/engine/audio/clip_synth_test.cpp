/*
 * Checks the synthesized sounds by measuring their samples. One table of names and lengths drives
 * the tests of what the sounds share: a single channel, a common peak, the same samples on each
 * call and no click at the ends. The other tests measure one trait at a time: zero crossings stand
 * for pitch, loudness in short slices shows silence or rhythm, and the power at note frequencies
 * follows a tune.
 */
#include "engine/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <string>

namespace iw {
namespace {

struct Sound {
    const char* name;
    double seconds;
    bool loops = false;
};

// A new sound needs a row here, or the count in the test of the names no longer matches. Both
// themes last 32 beats: 32 * 60 / 120 = 16 s for the menu and 32 * 60 / 140, about 13.71 s, for
// the level.
const Sound kSounds[] = {{"engine_hum", 1, true}, {"cannon", 1.2},      {"explosion", 2},
                         {"gunfire", 0.25},       {"splash", 1},        {"countdown_beep", 0.15},
                         {"countdown_tick", 1},   {"completion", 1.2},  {"failure", 1.4},
                         {"menu_theme", 16, true}, {"level_theme", 32 * 60 / 140.0, true},
                         {"ui_click", 0.06},      {"footstep", 0.12}};

// googletest finds this by the namespace of Sound and uses it to print a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Sound& s, std::ostream* os) { *os << s.name; }

class Generated : public ::testing::TestWithParam<Sound> {};

TEST_P(Generated, IsAMonoClipOfItsLengthAtTheCommonPeak) {
    auto clip = generateClip(GetParam().name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), GetParam().name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), kSynthRate);
    // A length in seconds need not be a whole number of frames, so one frame of difference is
    // allowed.
    EXPECT_NEAR(clip->length(), GetParam().seconds, 1.0 / kSynthRate);
    float peak = 0;
    for (float v : clip->floatSamples()) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.9f, 1e-5);
}

TEST_P(Generated, IsTheSameEveryTime) {
    auto a = generateClip(GetParam().name), b = generateClip(GetParam().name);
    // The comparison is exact, so any noise in a sound has to repeat from call to call.
    EXPECT_TRUE(std::ranges::equal(a->floatSamples(), b->floatSamples()));
}

TEST_P(Generated, StartsAndEndsWithoutAClick) {
    auto clip = generateClip(GetParam().name);
    auto s = clip->floatSamples();
    // Every sound rises from silence and fades out by the end, but a loop joins its own start.
    if (GetParam().loops) {
        float largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        // When the loop wraps, the last sample is followed by the first. That jump may be no
        // larger than the largest step inside the clip, so the seam does not stand out.
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
        return;
    }
    EXPECT_LT(std::abs(s.front()), 0.05f);
    EXPECT_LT(std::abs(s.back()), 0.1f) << "ends at " << s.back();
}

// The sound's name becomes part of the test's name, where googletest takes only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sounds, Generated, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratedSounds, TheNamesListEverySoundAndOnlyThose) {
    EXPECT_EQ(generatedClipNames().size(), std::size(kSounds));
    for (const char* name : generatedClipNames()) EXPECT_TRUE(generateClip(name)) << name;
    EXPECT_FALSE(generateClip("trumpet"));
    EXPECT_FALSE(generateClip(""));
}

TEST(GeneratedSounds, TheCountdownBeepIsAnAHighA) {
    // 880 Hz crosses zero twice a cycle: about 264 times in 0.15 s.
    auto clip = generateClip("countdown_beep");
    auto s = clip->floatSamples();
    int crossings = 0;
    // Zero counts as positive here, so a sample of exactly 0 between two positive ones adds no
    // crossing.
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 264, 3);
}

TEST(GeneratedSounds, TheCountdownTickBeepsOnceThenFallsSilentForTheRestOfTheSecond) {
    auto clip = generateClip("countdown_tick");
    auto s = clip->floatSamples();
    const size_t beepEnd = size_t(kSynthRate * 0.16);  // the beep and its last fading samples
    float loudInBeep = 0, loudAfter = 0;
    for (size_t i = 0; i < s.size(); ++i)
        (i < beepEnd ? loudInBeep : loudAfter) =
            std::max(i < beepEnd ? loudInBeep : loudAfter, std::abs(s[i]));
    EXPECT_GT(loudInBeep, 0.5f);
    // The rest has to be exact zeros, not merely quiet.
    EXPECT_EQ(loudAfter, 0);
}

TEST(GeneratedSounds, TheCannonIsDeeperThanTheGunfire) {
    auto rate = [](const char* name) {
        auto clip = generateClip(name);
        auto s = clip->floatSamples();
        size_t n = std::min<size_t>(s.size(), kSynthRate / 10);  // the first 100 ms
        int crossings = 0;
        for (size_t i = 1; i < n; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
        return crossings;
    };
    // Over the same stretch of time the number of crossings grows with the frequency, so a factor
    // of two means the gunfire lies more than an octave higher.
    EXPECT_LT(rate("cannon") * 2, rate("gunfire"));
}

// The power of one frequency in a stretch of samples (Goertzel's filter).
double powerAt(std::span<const float> s, double frequency) {
    // The variables a and b hold the last two outputs of the recurrence, and the returned
    // expression is the squared magnitude at the end of it. It grows with the length of the
    // stretch, so compare only stretches of equal length.
    double k = 2 * std::cos(2 * M_PI * frequency / kSynthRate), a = 0, b = 0;
    for (float v : s) {
        double c = v + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

double rms(std::span<const float> s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

struct Theme {
    const char* name;
    double bpm;
};

class Music : public ::testing::TestWithParam<Theme> {};

TEST_P(Music, CarriesATuneThatMovesBetweenNotes) {
    auto clip = generateClip(GetParam().name);
    auto s = clip->floatSamples();
    // The beat is cut down to whole samples, so the windows run early by less than one sample for
    // each beat, under 32 samples over a whole theme.
    size_t beat = size_t(kSynthRate * 60 / GetParam().bpm);
    // The strongest pitch of the lead's range (G4 to C6) in each beat: a drone keeps one.
    std::set<int> strongest;
    for (size_t at = 0; at + beat <= s.size(); at += beat) {
        // Only the first half of the beat is measured, so a note that starts in the second half
        // does not mix in.
        auto window = s.subspan(at, beat / 2);
        int best = 0;
        double bestPower = 0;
        for (int note = 67; note <= 84; ++note) {
            // Note 69 is the A at 440 Hz, and each semitone multiplies the frequency by the
            // twelfth root of two: note 81 gives 440 * 2 = 880 Hz.
            double p = powerAt(window, 440 * std::pow(2.0, (note - 69) / 12.0));
            // A silent beat never beats the starting power of 0, so it leaves best at 0 and adds
            // that one value to the set.
            if (p > bestPower) bestPower = p, best = note;
        }
        strongest.insert(best);
    }
    EXPECT_GE(strongest.size(), 6u);
}

TEST_P(Music, BeatsOnItsTempo) {
    auto clip = generateClip(GetParam().name);
    auto s = clip->floatSamples();
    size_t beat = size_t(kSynthRate * 60 / GetParam().bpm), slice = beat / 8;
    // Just after each beat the drums and notes strike; just before it they have died away.
    double onBeat = 0, beforeBeat = 0;
    // Starts at the second beat, because the slice before the first would lie ahead of the
    // samples. At 120 beats a minute a beat is 0.5 s and a slice 62.5 ms.
    for (size_t at = beat; at + beat <= s.size(); at += beat) {
        onBeat += rms(s.subspan(at, slice));
        beforeBeat += rms(s.subspan(at - slice, slice));
    }
    EXPECT_GT(onBeat, 1.5 * beforeBeat);
}

INSTANTIATE_TEST_SUITE_P(Themes, Music,
                         ::testing::Values(Theme{"menu_theme", 120}, Theme{"level_theme", 140}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iw
