/*
 * Checks the mixer by reading the samples it hands to a loopback backend. A test sets up sources,
 * steps the world by sixtieths of a second and then looks at the output, interleaved stereo at
 * 48000 Hz. Clips of one constant value let a level be read straight from a sample, and the number
 * of frames that are not silent tells how long a sound played. The last two tests need no world
 * and call the frame count and the distance curve directly.
 */
#include "engine/audio/mixer.h"
#include "engine/audio/audio_listener.h"

#include "tests/engine/audio/audio_world.h"

#include <cmath>

namespace iw {
namespace {

using test::constantClip;

constexpr int kRate = 48000;

class Loopback : public test::AudioWorld {
protected:
    Loopback() : AudioWorld(std::make_unique<LoopbackBackend>(kRate)) {
        // The cast is valid because the line above passed in a LoopbackBackend. The audio service
        // owns it; this is only a pointer for looking at it.
        out = static_cast<LoopbackBackend*>(&audio.backend());
    }
    // Output frames whose left or right channel is not silent.
    int soundingFrames() const {
        int n = 0;
        auto s = out->samples();
        for (size_t i = 0; i + 1 < s.size(); i += 2) n += s[i] != 0 || s[i + 1] != 0;
        return n;
    }
    LoopbackBackend* out;
};

TEST_F(Loopback, AClipIsHeardAtItsLevelForItsLength) {
    auto& s = source("tone", constantClip(0.5, 0.5f));
    s.play();
    step(60);
    auto samples = out->samples();
    ASSERT_EQ(samples.size(), 2u * kRate);  // one second of stereo
    EXPECT_FLOAT_EQ(samples[0], 0.5f);
    EXPECT_FLOAT_EQ(samples[1], 0.5f);
    // The clip's 500 samples at 1000 Hz are spread over 24000 output frames; one frame is allowed
    // for rounding at the end.
    EXPECT_NEAR(soundingFrames(), kRate / 2, 1);
    EXPECT_EQ(samples[samples.size() - 2], 0);
}

TEST_F(Loopback, APitchOfTwoPlaysTheClipInHalfTheTime) {
    auto& s = source("tone", constantClip(0.5));
    s.pitch = 2;
    s.play();
    step(60);
    EXPECT_NEAR(soundingFrames(), kRate / 4, 1);
}

TEST_F(Loopback, ThePauseOfAllAudioIsSilentAndResumingPlaysTheRest) {
    auto& s = source("tone", constantClip(0.5));
    s.play();
    step(15);
    audio.setPaused(true);
    // Drops the first quarter second, so only what is mixed from the pause onwards is counted.
    out->clear();
    step(30);
    EXPECT_EQ(soundingFrames(), 0);
    audio.setPaused(false);
    step(60);
    EXPECT_NEAR(soundingFrames(), kRate / 4, 1);  // the quarter second left after the pause
}

TEST_F(Loopback, OneShotsAddUpWithTheSourceAndTheOverallVolume) {
    auto& s = source("guns", constantClip(1, 0.25f));
    s.volume = 0.5f;
    s.play();
    s.playOneShot(constantClip(1, 0.25f), 0.5f);
    audio.volume = 0.5f;
    step();
    // The source gives 0.25 * 0.5 = 0.125. The one-shot is scaled by its own volume and the
    // source's as well, 0.0625. Their sum, 0.1875, is halved by the overall volume to 0.09375.
    EXPECT_FLOAT_EQ(out->samples()[0], 0.5f * (0.25f * 0.5f + 0.25f * 0.5f * 0.5f));
}

TEST_F(Loopback, APlacedSoundIsLouderInTheEarItIsOn) {
    SceneObject& ears = make("ears");
    ears.addComponent<AudioListener>();
    ears.transform().setEulerAngles({0, 90, 0});  // facing +x: the listener's right is -z
    audio.playClipAtPoint(constantClip(1, 0.5f), {0, 0, -1});
    step();
    float left = out->samples()[0], right = out->samples()[1];
    EXPECT_FLOAT_EQ(right, 0.5f);
    EXPECT_NEAR(left, 0, 1e-6);
}

TEST_F(Loopback, StereoClipsKeepTheirChannels) {
    std::vector<float> lr;
    // Each round adds one frame, left then right, so the 2000 values make 1000 frames.
    for (int i = 0; i < 1000; ++i) lr.insert(lr.end(), {0.25f, -0.5f});
    auto& s = source("stereo", std::make_shared<AudioClip>("lr", 2, 1000, std::move(lr)));
    s.play();
    step();
    EXPECT_FLOAT_EQ(out->samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(out->samples()[1], -0.5f);
}

TEST_F(Loopback, ClipsAreResampledToTheOutputRate) {
    // A ramp at 1000 Hz read at 48000 Hz: between two clip samples the output blends them.
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 1000.0f;
    auto& s = source("ramp", std::make_shared<AudioClip>("ramp", 1, 1000, std::move(ramp)));
    s.play();
    step();
    auto out48 = out->samples();
    // Each clip sample spans 48 output frames. Frame 24 is thus at position 0.5 and frame 480 at
    // position 10; the factor 2 skips the right channel.
    EXPECT_NEAR(out48[2 * 24], 0.5f / 1000, 1e-6);    // half way to the second sample
    EXPECT_NEAR(out48[2 * 480], 10.0f / 1000, 1e-6);  // the eleventh sample, 10 ms in
}

TEST(Mixer, FramesAddUpToRealTime) {
    Mixer m(44100);
    int total = 0;
    // The float 1.0f / 60 is not exactly a sixtieth, so parts of a frame have to be carried from
    // call to call. In all, 600 calls of about 735 frames make 441000.
    for (int i = 0; i < 600; ++i) total += m.framesFor(1.0f / 60);
    EXPECT_NEAR(total, 441000, 1);
}

TEST(DistanceGain, FallsOffLogarithmicallyOrLinearlyBetweenTheDistances) {
    VoiceSettings s;
    s.minDistance = 2;
    s.maxDistance = 20;
    // The logarithmic gain is minDistance / distance, 2 / 4 = 0.5, held at 1 nearer than 2 and at
    // 2 / 20 = 0.1 beyond 20. The linear gain runs from 1 at 2 down to 0 at 20, so at 11 it is (20
    // - 11) / (20 - 2) = 0.5.
    struct Case {
        Rolloff rolloff;
        float distance, gain;
    } cases[] = {
        {Rolloff::Logarithmic, 1, 1},      {Rolloff::Logarithmic, 4, 0.5f},
        {Rolloff::Logarithmic, 200, 0.1f}, {Rolloff::Linear, 2, 1},
        {Rolloff::Linear, 11, 0.5f},       {Rolloff::Linear, 30, 0},
    };
    for (const Case& c : cases) {
        s.rolloff = c.rolloff;
        EXPECT_FLOAT_EQ(distanceGain(s, c.distance), c.gain) << c.distance;
    }
}

}  // namespace
}  // namespace iw
