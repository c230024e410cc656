/*
 * Drives the video service through its life: play() starts a request, current() describes it while
 * it runs, and history() gains an entry with the reason when it ends. Most tests run without a
 * decoder, where headlessLength stands for the film's duration, and feed input through a queue
 * that takes effect in the next step(). The last test plugs in a decoder that hangs, to check that
 * a stuck file cannot keep the screen covered.
 */
#include "engine/services/video.h"

#include "engine/scene/asset_store.h"

#include "tests/engine/input/frame_writes.h"
#include "tests/support/video_world.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace iw {
namespace {

using VideoTest = test::VideoWorld;

TEST_F(VideoTest, WithoutALengthAHeadlessVideoEndsAtOnce) {
    EXPECT_TRUE(video->play({"Submarine.mp4"}));
    // No step() has run yet: without a headlessLength the video is already over when play()
    // returns.
    EXPECT_FALSE(video->isPlaying());
    ASSERT_EQ(video->history().size(), 1u);
    EXPECT_EQ(video->history()[0].request.file, "Submarine.mp4");
    EXPECT_EQ(video->history()[0].end, VideoEnd::Finished);
    EXPECT_TRUE(
        world.log().contains("Video: playing Submarine.mp4 full screen, a touch or a key cancels it"));
    EXPECT_TRUE(world.log().contains("Video: Submarine.mp4 finished"));
}

TEST_F(VideoTest, WithALengthItPlaysThatLongInUnscaledTime) {
    video->headlessLength = 1;
    world.setTimeScale(0);
    video->play({"Intro.mp4"});
    // The time scale is 0, so only unscaled time can end the video. After 59 frames it is one
    // frame short of its second, and the 60th ends it.
    step(59);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_EQ(video->current()->file, "Intro.mp4");
    step();
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Finished);
}

TEST_F(VideoTest, ATouchCancelsItWhenTheRequestAllows) {
    video->headlessLength = 10;
    video->play({"Intro.mp4"});
    step(5);
    writes->queued.push_back([](Input& in) { in.touchDown(0, {5, 5}); });
    step();
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Cancelled);
    EXPECT_TRUE(world.log().contains("Video: Intro.mp4 cancelled by a touch"));

    // The request's second field is full screen and the third allows cancelling. With that off,
    // the click below, which would otherwise end a video, leaves it playing.
    video->play({"Credits.mp4", true, false});
    writes->queued.push_back([](Input& in) { in.setMouseButton(0, true); });
    step();
    EXPECT_TRUE(video->isPlaying());
}

TEST_F(VideoTest, AMouseClickCancelsItToo) {
    video->headlessLength = 10;
    video->play({"Intro.mp4"});
    writes->queued.push_back([](Input& in) { in.setMouseButton(0, true); });
    step();
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Cancelled);
}

TEST_F(VideoTest, AKeyCancelsItToo) {
    video->headlessLength = 10;
    video->play({"Intro.mp4"});
    writes->queued.push_back([](Input& in) { in.setKey("Return", true); });
    step();
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Cancelled);
    EXPECT_TRUE(world.log().contains("Video: Intro.mp4 cancelled by a key"));
}

TEST_F(VideoTest, ANewVideoStopsThePlayingOne) {
    video->headlessLength = 10;
    video->play({"a.mp4"});
    video->play({"b.mp4", false});
    EXPECT_EQ(video->current()->file, "b.mp4");
    EXPECT_FALSE(video->current()->fullScreen);
    // The replaced a.mp4 is the first history entry, since entries are made when a video ends. It
    // counts as Stopped, because no player input ended it.
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Stopped);
    video->stop();
    EXPECT_FALSE(video->isPlaying());
}

TEST_F(VideoTest, LoadingAnotherSceneStopsIt) {
    video->headlessLength = 10;
    video->play({"Intro.mp4"});
    world.replaceScene(world.makeScene());
    EXPECT_FALSE(video->isPlaying());
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Stopped);
}

TEST_F(VideoTest, FileNamesMustStayInsideTheAssets) {
    // One name for each way out: empty, absolute, a leading "..", and a path that enters a folder
    // but then climbs two levels. A refused request leaves no history entry.
    for (const char* bad : {"", "/etc/passwd", "../secret.mp4", "films/../../x.mp4"})
        EXPECT_FALSE(video->play({bad})) << bad;
    EXPECT_TRUE(video->history().empty());
    EXPECT_TRUE(world.log().contains(
        "Video: refusing \"../secret.mp4\": the asset path leaves assets/ through \"..\""));
    EXPECT_TRUE(video->play({"films/intro.mp4"}));
}

// A decoder whose file never finishes opening, as a stalled network mount would behave.
class StalledDecoder : public VideoDecoder {
public:
    // Blocks until interrupt() is called, so it has to run on another thread than the one calling
    // play() and step(), or the test would hang here.
    std::string open(const std::filesystem::path&) override {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return "interrupted";
    }
    VideoInfo info() const override { return {}; }
    VideoSound sound() override { return {}; }
    bool next(VideoPicture&) override { return false; }
    const std::string& error() const override { return none; }
    void interrupt() override { stop = true; }

private:
    // Atomic because interrupt() sets it from one thread while open() polls it from another.
    std::atomic<bool> stop{false};
    std::string none;
};

TEST_F(VideoTest, AFileThatNeverOpensGivesUpAndUncoversTheScreen) {
    auto root = test::uniqueTempPath("stalled-assets");
    std::filesystem::create_directories(root / Video::folder);
    // The file does exist, so the failure comes from opening it and not from a missing file.
    std::ofstream(root / Video::folder / "slow.mp4") << "x";
    world.addService(std::make_unique<AssetStore>(root));
    video->setDecoder([] { return std::make_unique<StalledDecoder>(); });
    ASSERT_TRUE(video->play({"slow.mp4"}));
    step(290);  // 4.8 s
    EXPECT_TRUE(video->isPlaying());
    EXPECT_TRUE(video->coversScreen());
    // Together with the 290 frames this makes 310, or about 5.17 s, which is past the time allowed
    // for opening. The two checks bracket the limit, so changing Video::decodeTimeout means
    // changing these counts too.
    step(20);
    EXPECT_FALSE(video->isPlaying());
    EXPECT_FALSE(video->coversScreen());
    EXPECT_EQ(video->history().back().end, VideoEnd::Failed);
    // The message takes its seconds from the constant, and has to be the last line logged.
    EXPECT_EQ(world.log().lines().back().text,
              str("Video: slow.mp4 cannot be played (it did not open within ", Video::decodeTimeout,
                  " s); going on without it"));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace iw
