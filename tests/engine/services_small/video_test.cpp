#include "engine/services/video.h"

#include "tests/engine/input/frame_writes.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class VideoTest : public test::TestWorld {
protected:
    VideoTest() {
        input = &world.addService(std::make_unique<Input>());
        writes = static_cast<test::FrameWrites*>(
            &input->addSource(std::make_unique<test::FrameWrites>()));
        video = &world.addService(std::make_unique<Video>());
    }
    Input* input = nullptr;
    test::FrameWrites* writes = nullptr;
    Video* video = nullptr;
};

TEST_F(VideoTest, WithoutALengthAHeadlessVideoEndsAtOnce) {
    EXPECT_TRUE(video->play({"Submarine.mp4"}));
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
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Stopped);
    video->stop();
    EXPECT_FALSE(video->isPlaying());
}

TEST_F(VideoTest, FileNamesMustStayInsideTheAssets) {
    for (const char* bad : {"", "/etc/passwd", "../secret.mp4", "films/../../x.mp4"})
        EXPECT_FALSE(video->play({bad})) << bad;
    EXPECT_TRUE(video->history().empty());
    EXPECT_TRUE(world.log().contains(
        "Video: refusing \"../secret.mp4\": the asset path leaves assets/ through \"..\""));
    EXPECT_TRUE(video->play({"films/intro.mp4"}));
}

}  // namespace
}  // namespace iw
