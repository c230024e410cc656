/*
 * Plays sounds through sources and the audio service, and checks what the source reports against
 * the voices behind it. Time moves only through step(), in frames of 1/60 s, so expected times and
 * end frames can be worked out exactly. A source's clip, each one-shot and each sound at a point
 * take one voice from a shared pool, and playingVoiceCount() counts them together. Source fields
 * reach the voices during a step, so tests that change a field step before they look at a voice's
 * settings.
 */
#include "engine/audio/audio_listener.h"

#include "tests/engine/audio/audio_world.h"

namespace iw {
namespace {

using Sources = test::AudioWorld;
using test::constantClip;

TEST_F(Sources, PlayAndStop) {
    auto& s = source("horn", constantClip(2));
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio.playingVoiceCount(), 1);
    // Six frames of 1/60 s make 0.1 s.
    step(6);
    EXPECT_NEAR(s.playbackTime(), 0.1, 1e-6);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    // stop() also goes back to the start, whereas pause() keeps the place.
    EXPECT_EQ(s.playbackTime(), 0);
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

struct Ending {
    float pitch;
    int frames;  // of 1/60 s until a one-second clip has played through
};

// AudioWorld is already a fixture, so the parameter comes in through WithParamInterface instead of
// TestWithParam, which would bring a second Test base.
class ClipEnd : public test::AudioWorld, public ::testing::WithParamInterface<Ending> {};

TEST_P(ClipEnd, ASourceStopsByItselfAtTheEndOfItsClipAfterItsPitch) {
    auto& s = source("shot", constantClip(1));
    s.pitch = GetParam().pitch;
    s.play();
    // Stops one frame short, so the two checks around the next step pin the end to an exact frame
    // and not just to some time before it.
    step(GetParam().frames - 1);
    EXPECT_TRUE(s.isPlaying());
    step();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

// The frame count is 60 divided by the pitch: 1.5 gives 40. Without the limit, pitch 5 would end
// after 12 frames instead of 20.
INSTANTIATE_TEST_SUITE_P(Pitches, ClipEnd,
                         ::testing::Values(Ending{1, 60}, Ending{2, 30}, Ending{0.5f, 120},
                                           Ending{1.5f, 40}, Ending{5, 20}));  // 5 is held at 3

TEST_F(Sources, AtPitchZeroAClipStandsStill) {
    auto& s = source("engine", constantClip(1));
    s.pitch = 0;
    s.play();
    // Five seconds, five times the length of the clip.
    step(300);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playbackTime(), 0);
}

TEST_F(Sources, ALoopingClipPlaysOnAndWrapsAround) {
    auto& s = source("hum", constantClip(0.5));
    s.loop = true;
    s.play();
    step(45);  // 0.75 s
    EXPECT_TRUE(s.isPlaying());
    // 0.75 s into a clip of 0.5 s is 0.25 s into its second round.
    EXPECT_NEAR(s.playbackTime(), 0.25, 1e-5);
}

TEST_F(Sources, PlaybackGoesOnInRealTimeWhenTheGameIsStoppedUnlessTheClockIsScaled) {
    auto& s = source("alarm", constantClip(0.5));
    world.setTimeScale(0);
    s.play();
    // Thirty frames are the full 0.5 s of the clip, so it ends although game time stands still.
    step(30);
    EXPECT_FALSE(s.isPlaying());
    // The clock is set on the service, not on the source. From here on the time scale of 0 holds
    // the clip at its start.
    audio.clock = AudioClock::Scaled;
    s.play();
    step(60);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playbackTime(), 0);
    world.setTimeScale(0.5f);
    step(59);  // at half speed, 59 frames are 0.49 s of game time
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.playbackTime(), 59 / 120.0, 1e-5);
    // The 60th frame at half speed completes 0.5 s of game time.
    step();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PauseHoldsThePlaceAndPlayOrUnpauseGoOnFromIt) {
    auto& s = source("music", constantClip(3));
    s.play();
    step(30);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    // These 30 frames must not count: the time stays at the 0.5 s reached before the pause.
    step(30);
    EXPECT_NEAR(s.playbackTime(), 0.5, 1e-5);
    s.unPause();
    step(30);
    EXPECT_NEAR(s.playbackTime(), 1.0, 1e-5);
    s.pause();
    s.play();  // on a paused source play goes on
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.playbackTime(), 1.0, 1e-5);
    s.play();  // on a playing source play starts again
    EXPECT_EQ(s.playbackTime(), 0);
}

TEST_F(Sources, PlayAlsoEndsThePauseOfOneShotsWhenTheClipHadEnded) {
    auto& s = source("gun", constantClip(0.1));
    s.play();
    s.playOneShot(constantClip(3));
    // The clip of 0.1 s lasts 6 frames, so after 12 the one-shot alone is left for pause() to
    // hold.
    step(12);  // the clip has ended, the one-shot goes on
    s.pause();
    // With its clip over, the source has to start a new one, and it must still release the held
    // one-shot. If it did not, a single voice would be playing below.
    s.play();
    step();
    EXPECT_EQ(audio.playingVoiceCount(), 2);  // the new clip and the resumed one-shot
}

TEST_F(Sources, TheTimeCanBeSetWhilePlaying) {
    auto& s = source("music", constantClip(3));
    s.setPlaybackTime(1);  // not playing: nothing to move
    s.play();
    // Read after play(), so the check does not depend on the count a voice starts with.
    uint32_t seeks = audio.voices()[0].seeks;
    s.setPlaybackTime(2.5);
    EXPECT_EQ(s.playbackTime(), 2.5);
    EXPECT_EQ(audio.voices()[0].seeks, seeks + 1);
    // From 2.5 s, 30 frames reach the end of the 3 s clip, which shows that playback really goes
    // on from the new place.
    step(30);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    auto& s = source("guns", constantClip(2));
    auto bang = constantClip(0.25);
    s.playOneShot(bang, 0.5f);
    // The same clip again takes a second voice and does not restart the first.
    s.playOneShot(bang);
    EXPECT_TRUE(s.isPlaying());  // a one-shot counts as playing
    EXPECT_EQ(audio.playingVoiceCount(), 2);
    // Fifteen frames are the 0.25 s of the clip. Nothing else is playing, so the source falls
    // silent with its one-shots.
    step(15);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.playOneShot(bang);
    EXPECT_EQ(audio.playingVoiceCount(), 2);
    s.stop();  // stops the one-shot too
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

TEST_F(Sources, OneShotsFollowTheSourcesVolumeAndPosition) {
    auto& s = source("cannon", constantClip(2));
    s.volume = 0.8f;
    s.spatialBlend = 1;
    s.playOneShot(constantClip(1), 0.5f);
    // Moved after the one-shot has started, so the voice can know the new place only by following
    // the source.
    s.transform().setPosition({3, 0, 4});
    step();
    const AudioVoice& v = audio.voices()[0];
    // The source's volume times the one-shot's own: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(v.settings.volume, 0.4f);
    EXPECT_EQ(v.settings.position, Vec3(3, 0, 4));
    EXPECT_FALSE(v.settings.loop);
    EXPECT_TRUE(v.oneShot);
}

TEST_F(Sources, PauseOfAllAudioHoldsEverySoundAndResumingGoesOn) {
    auto& music = source("music", constantClip(1));
    auto& guns = source("guns", constantClip(5));
    music.play();
    guns.playOneShot(constantClip(1));
    audio.playClipAtPoint(constantClip(1), {0, 0, 10});
    step(30);
    audio.setPaused(true);
    // Two seconds, twice the length of each sound, so any that were not held would have ended.
    step(120);
    // Still playing, but none has moved on.
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(guns.isPlaying());
    EXPECT_EQ(audio.playingVoiceCount(), 3);
    EXPECT_NEAR(music.playbackTime(), 0.5, 1e-5);
    for (const AudioVoice& v : audio.voices()) {
        // The list also holds voices that are not in use, and their time means nothing here.
        if (v.state == VoiceState::Playing) {
            EXPECT_NEAR(v.time, 0.5, 1e-5);
        }
    }
    audio.setPaused(false);
    // With the 30 frames before the pause this makes 59 of 60; the next step ends all three sounds
    // together.
    step(29);
    EXPECT_EQ(audio.playingVoiceCount(), 3);
    step();
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

TEST_F(Sources, ASourceThatIgnoresThePausePlaysThroughIt) {
    auto& menu = source("click", constantClip(1));
    menu.ignoreListenerPause = true;
    auto& game = source("game", constantClip(1));
    audio.setPaused(true);
    // Both start during the pause. The ordinary source is held at 0 and not refused, while the
    // other runs.
    menu.play();
    game.play();
    step(30);
    EXPECT_NEAR(menu.playbackTime(), 0.5, 1e-5);
    EXPECT_EQ(game.playbackTime(), 0);
}

TEST_F(Sources, ThePauseOfAllAudioOutlastsASceneLoadButSoundsAtPointsDoNot) {
    audio.playClipAtPoint(constantClip(3), {1, 2, 3});
    audio.setPaused(true);
    // The pause is a state of the service and stays, while a sound at a point has no source and
    // ends with the scene.
    world.replaceScene(world.makeScene("menu"));
    EXPECT_TRUE(audio.paused());
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

TEST_F(Sources, ASoundAtAPointIsPlacedThereAndEndsWithItsClip) {
    VoiceHandle h = audio.playClipAtPoint(constantClip(0.5), {4, 5, 6}, 0.7f);
    const AudioVoice* v = audio.find(h);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->settings.position, Vec3(4, 5, 6));
    EXPECT_EQ(v->settings.spatialBlend, 1);
    EXPECT_FLOAT_EQ(v->settings.volume, 0.7f);
    step(30);
    // A handle leads to nothing once its sound has ended, so v must not be used after the step.
    EXPECT_EQ(audio.find(h), nullptr);
    // Without a clip no voice is started, and the handle says so with index -1.
    EXPECT_EQ(audio.playClipAtPoint(nullptr, {}).index, -1);
}

TEST_F(Sources, PlayOnEnablePlaysEachTimeTheSourceIsEnabledAndDisablingStopsIt) {
    // The last argument makes the source play when it is enabled, so no play() is needed.
    auto& hum = source("engine", constantClip(5), true);
    EXPECT_TRUE(hum.isPlaying());
    step(30);
    hum.object().setActive(false);
    EXPECT_FALSE(hum.isPlaying());
    EXPECT_EQ(audio.playingVoiceCount(), 0);
    hum.object().setActive(true);
    EXPECT_TRUE(hum.isPlaying());
    // Enabling starts the clip from the beginning and does not go on from the 0.5 s reached
    // before.
    EXPECT_EQ(hum.playbackTime(), 0);
    hum.setEnabled(false);
    hum.play();  // a disabled source plays nothing
    hum.playOneShot(constantClip(1));
    EXPECT_FALSE(hum.isPlaying());
    destroy(hum.object());
    step();
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

TEST_F(Sources, ASourceWithoutAClipPlaysNothing) {
    // Tries both ways to start, on enabling and by play(); neither may take a voice for a missing
    // clip.
    auto& s = source("empty", nullptr, true);
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio.playingVoiceCount(), 0);
}

TEST_F(Sources, VoicesFollowTheSourceFieldsEveryFrame) {
    auto& ship = source("ship", constantClip(10));
    ship.loop = true;
    ship.play();
    ship.pitch = 2;   // full ahead
    ship.volume = 3;  // held at 1
    ship.mute = false;
    step();
    // Read again after the next step, so it has to refer to the service's own voice and not to a
    // copy.
    const AudioVoice& v = audio.voices()[0];
    EXPECT_EQ(v.settings.pitch, 2);
    EXPECT_EQ(v.settings.volume, 1);
    EXPECT_TRUE(v.settings.loop);
    // Muting brings the volume to 0 but does not stop the voice: after two frames at pitch 2 the
    // time below is 4/60 s.
    ship.mute = true;
    step();
    EXPECT_EQ(v.settings.volume, 0);
    // The pitch set before the first frame counts from that frame on.
    EXPECT_NEAR(ship.playbackTime(), 4.0 / 60, 1e-5);
}

class FewVoices : public test::AudioWorld {
protected:
    // A pool of two voices is full after two sounds, so a third has to take one over.
    FewVoices() : AudioWorld(nullptr, 2) {}
};

TEST_F(FewVoices, WhenEveryVoiceIsBusyTheOldestOneShotIsCut) {
    auto& music = source("music", constantClip(5));
    music.play();
    VoiceHandle first = audio.playClipAtPoint(constantClip(5), {});
    // The pool holds the music and the first sound. The music is older, but the one-shot is the
    // one cut. The handle of the first sound then finds nothing, even though its voice is busy
    // again.
    VoiceHandle second = audio.playClipAtPoint(constantClip(5), {});
    EXPECT_EQ(audio.find(first), nullptr);
    EXPECT_NE(audio.find(second), nullptr);
    EXPECT_TRUE(music.isPlaying());
    // A second cut, yet the message is counted once: it is not repeated for each sound that is
    // lost.
    audio.playClipAtPoint(constantClip(5), {});
    EXPECT_EQ(
        world.log().count("Audio: all 2 voices are busy; the oldest sound is cut for a new one"),
        1);
}

TEST_F(Sources, TheFirstLiveListenerIsWhereTheGameIsHeardFrom) {
    EXPECT_EQ(audio.frame().listener.position, Vec3(0));
    SceneObject& cam = make("camera");
    cam.transform().setPosition({1, 2, 3});
    cam.addComponent<AudioListener>();
    // There is no step in between, so frame() reflects the listener as it is at the time of the
    // call.
    EXPECT_EQ(audio.frame().listener.position, Vec3(1, 2, 3));
    cam.setActive(false);
    // Without an active listener the position falls back to the origin and does not stay at the
    // last place.
    EXPECT_EQ(audio.frame().listener.position, Vec3(0));
}

TEST(AudioService, SourcesWithoutTheAudioServiceAreAProgrammingError) {
    // The statement runs in a child process, so the abort does not end the test run. The world is
    // built inside it without the audio service, and the text is looked for in what the child
    // writes to stderr.
    EXPECT_DEATH(
        {
            World w;
            w.log().setEcho(false);
            w.scene().createObject("s").addComponent<AudioSource>();
        },
        "Audio service");
}

}  // namespace
}  // namespace iw
