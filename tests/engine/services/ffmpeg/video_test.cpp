// The video service decoding with FFmpeg, as the windowed game runs it, on the committed clip
// (see ffmpeg_video_decoder_test.cpp): ten pictures at 10 a second and a second of tone.
#include "engine/audio/audio.h"
#include "engine/scene/asset_store.h"
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"
#include "engine/services/video.h"

#include "tests/support/video_world.h"

#include <fstream>

namespace iw {
namespace {

namespace fs = std::filesystem;

class DecodedVideo : public test::VideoWorld {
protected:
    DecodedVideo() {
        fs::create_directories(assets / Video::folder);
        fs::copy_file(fs::path(IW_FIXTURES) / "video/red_blue.mp4", assets / Video::folder / "clip.mp4");
        world.addService(std::make_unique<AssetStore>(assets));
        audio = &world.addService(std::make_unique<Audio>());
        video->setDecoder(FfmpegVideoDecoder::factory());
        video->waitForPictures = true;
    }
    ~DecodedVideo() override {
        video->stop();
        fs::remove_all(assets);
    }
    void writeVideo(const std::string& name, const std::string& bytes) {
        std::ofstream(assets / Video::folder / name, std::ios::binary) << bytes;
    }
    bool logHas(std::string_view part) {
        for (const LogLine& line : world.log().lines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
    // The picture shown is red or blue; "" for none.
    std::string colour() const {
        const VideoPicture* p = video->picture();
        if (!p) return "";
        const uint8_t* c = &p->rgba[(size_t(p->height / 2) * size_t(p->width) + size_t(p->width / 2)) * 4];
        return c[0] > 200 && c[2] < 60 ? "red" : c[2] > 200 && c[0] < 60 ? "blue" : "other";
    }

    fs::path assets = test::uniqueTempPath("video-assets");
    Audio* audio = nullptr;
};

// The video shows its own picture for its own time whatever the game's frame rate: a picture
// lasts 0.1 s, the video 1 s, at 20, 60 or 144 frames a second.
TEST_F(DecodedVideo, PicturesKeepTheVideosRateAtAnyFrameRate) {
    for (int fps : {20, 60, 144}) {
        SCOPED_TRACE(fps);
        float dt = 1.0f / float(fps);
        ASSERT_TRUE(video->play({"clip.mp4"}));
        EXPECT_TRUE(video->coversScreen());  // black until the first picture
        EXPECT_EQ(video->picture(), nullptr);
        world.frame(dt);
        ASSERT_NE(video->picture(), nullptr);
        EXPECT_EQ(colour(), "red");
        int frames = 0, changes = 0;
        uint64_t number = video->pictureNumber();
        std::string seenAt05;
        while (video->isPlaying() && frames < 1000) {
            world.frame(dt);
            ++frames;
            if (video->isPlaying() && video->pictureNumber() != number) ++changes;
            if (video->isPlaying()) number = video->pictureNumber();
            if (video->isPlaying() && seenAt05.empty() && video->clock() >= 0.55) seenAt05 = colour();
            if (video->isPlaying()) {
                EXPECT_NEAR(video->picture()->time, std::floor(video->clock() * 10 + 1e-6) / 10, 1e-6);
            }
        }
        EXPECT_EQ(seenAt05, "blue");
        // Ends after its last picture's tenth of a second, at the first frame past 1 s.
        EXPECT_EQ(frames, fps);
        EXPECT_EQ(changes, 9);
        ASSERT_FALSE(video->history().empty());
        EXPECT_EQ(video->history().back().end, VideoEnd::Finished);
        EXPECT_EQ(video->picture(), nullptr);
        EXPECT_FALSE(video->coversScreen());
        EXPECT_FALSE(input->screenCovered());
    }
}

TEST_F(DecodedVideo, ItsSoundPlaysThroughTheAudioServiceEvenWhenAudioIsPaused) {
    audio->setPaused(true);  // as under the level's instruction panel
    video->play({"clip.mp4"});
    step(2);
    ASSERT_EQ(audio->playingVoiceCount(), 1);
    const AudioVoice* voice = nullptr;
    for (const AudioVoice& v : audio->voices())
        if (v.state == VoiceState::Playing) voice = &v;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->clip->channels(), 1);
    EXPECT_EQ(voice->clip->sampleRate(), 16000);
    EXPECT_TRUE(voice->running(audio->paused()));
    writes->queued.push_back([](Input& in) { in.setKey("Space", true); });
    step();
    EXPECT_EQ(audio->playingVoiceCount(), 0);  // cancelling the video silences it
}

TEST_F(DecodedVideo, ATouchOrAKeyEndsIt) {
    struct Case {
        const char* what;
        std::function<void(Input&)> write;
        const char* line;
    };
    const Case cases[] = {
        {"touch", [](Input& in) { in.touchDown(0, {300, 200}); }, "Video: clip.mp4 cancelled by a touch"},
        {"click", [](Input& in) { in.setMouseButton(0, true); }, "Video: clip.mp4 cancelled by a touch"},
        {"key", [](Input& in) { in.setKey("Escape", true); }, "Video: clip.mp4 cancelled by a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.log().clear();
        video->play({"clip.mp4"});
        step(3);
        ASSERT_TRUE(video->isPlaying());
        EXPECT_TRUE(input->screenCovered());
        writes->queued.push_back(c.write);
        step();
        EXPECT_FALSE(video->isPlaying());
        EXPECT_FALSE(input->screenCovered());
        EXPECT_EQ(video->history().back().end, VideoEnd::Cancelled);
        EXPECT_FALSE(video->coversScreen());
        EXPECT_TRUE(world.log().contains(c.line));
        writes->queued.push_back([](Input& in) {
            if (in.touchIsDown(0)) in.touchUp(0);
            in.setMouseButton(0, false);
            in.setKey("Escape", false);
        });
        step();
    }
}

// A file that cannot be played is said once in the log and counts as ended, at once or in the
// next frame, so the game never waits on it.
TEST_F(DecodedVideo, AMissingDamagedOrOddFileEndsItWithALine) {
    writeVideo("noise.mp4", std::string(5000, '\x33'));
    writeVideo("empty.mp4", "");
    fs::create_directories(assets / Video::folder / "folder.mp4");
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"missing.mp4", "the file does not exist"},
        {"folder.mp4", "it is not a regular file"},
        {"noise.mp4", "it is not an MP4 video FFmpeg reads"},
        {"empty.mp4", "it is not an MP4 video FFmpeg reads"},
    };
    size_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        world.log().clear();
        video->play({c.file});
        step(2);
        EXPECT_FALSE(video->isPlaying());
        EXPECT_FALSE(video->coversScreen());
        EXPECT_FALSE(input->screenCovered());
        ASSERT_EQ(video->history().size(), ++records);
        EXPECT_EQ(video->history().back().end, VideoEnd::Failed);
        EXPECT_TRUE(logHas(str("Video: ", c.file, " cannot be played (")));
        EXPECT_TRUE(logHas(str(c.says)));
        EXPECT_TRUE(logHas("); going on without it"));
        EXPECT_EQ(world.log().lines().back().level, LogLevel::Error);
    }
    EXPECT_TRUE(video->play({"clip.mp4"}));  // and the next video plays
    step(2);
    EXPECT_EQ(colour(), "red");
}

TEST_F(DecodedVideo, WithoutADecoderTheHeadlessStandInIsBack) {
    video->setDecoder(nullptr);
    video->headlessLength = 0.5f;
    video->play({"missing.mp4"});  // the stand-in opens no file
    step(29);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_FALSE(video->coversScreen());
    EXPECT_FALSE(input->screenCovered());
    EXPECT_EQ(video->picture(), nullptr);
    step();
    EXPECT_EQ(video->history().back().end, VideoEnd::Finished);
}

}  // namespace
}  // namespace iw
