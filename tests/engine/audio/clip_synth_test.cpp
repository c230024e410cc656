#include "engine/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace iw {
namespace {

struct Sound {
    const char* name;
    double seconds;
};

const Sound kSounds[] = {{"engine_hum", 1},   {"cannon", 1.2}, {"explosion", 2},
                         {"gunfire", 0.25},   {"splash", 1},   {"countdown_beep", 0.15},
                         {"countdown_tick", 1},  {"completion", 1.2}, {"failure", 1.4}};

void PrintTo(const Sound& s, std::ostream* os) { *os << s.name; }

class Generated : public ::testing::TestWithParam<Sound> {};

TEST_P(Generated, IsAMonoClipOfItsLengthAtTheCommonPeak) {
    auto clip = generateClip(GetParam().name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), GetParam().name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), kSynthRate);
    EXPECT_NEAR(clip->length(), GetParam().seconds, 1.0 / kSynthRate);
    float peak = 0;
    for (float v : clip->floatSamples()) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.9f, 1e-5);
}

TEST_P(Generated, IsTheSameEveryTime) {
    auto a = generateClip(GetParam().name), b = generateClip(GetParam().name);
    EXPECT_TRUE(std::ranges::equal(a->floatSamples(), b->floatSamples()));
}

TEST_P(Generated, StartsAndEndsWithoutAClick) {
    auto clip = generateClip(GetParam().name);
    auto s = clip->floatSamples();
    // Every sound rises from silence; all but the looping hum also fade out by the end.
    EXPECT_LT(std::abs(s.front()), 0.05f);
    if (std::string(GetParam().name) != "engine_hum") {
        EXPECT_LT(std::abs(s.back()), 0.1f) << "ends at " << s.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, Generated, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratedSounds, TheNamesListEverySoundAndOnlyThose) {
    EXPECT_EQ(generatedClipNames().size(), std::size(kSounds));
    for (const char* name : generatedClipNames()) EXPECT_TRUE(generateClip(name)) << name;
    EXPECT_FALSE(generateClip("trumpet"));
    EXPECT_FALSE(generateClip(""));
}

TEST(GeneratedSounds, TheEngineHumRunsFromItsLastSampleStraightIntoItsFirst) {
    auto clip = generateClip("engine_hum");
    auto s = clip->floatSamples();
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
}

TEST(GeneratedSounds, TheCountdownBeepIsAnAHighA) {
    // 880 Hz crosses zero twice a cycle: about 264 times in 0.15 s.
    auto clip = generateClip("countdown_beep");
    auto s = clip->floatSamples();
    int crossings = 0;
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
    EXPECT_LT(rate("cannon") * 2, rate("gunfire"));
}

}  // namespace
}  // namespace iw
