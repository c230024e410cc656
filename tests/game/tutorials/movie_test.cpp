#include "game/tutorials/movie.h"

#include "engine/input/input.h"
#include "engine/services/video.h"
#include "tests/engine/input/frame_writes.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class IntroFilm : public test::TestWorld {
protected:
    IntroFilm() {
        input = &world.addService(std::make_unique<Input>());
        writes = static_cast<test::FrameWrites*>(
            &input->addSource(std::make_unique<test::FrameWrites>()));
        video = &world.addService(std::make_unique<Video>());
        video->headlessLength = 20;
        make<Movie>("Film");
        step();
    }
    Input* input = nullptr;
    test::FrameWrites* writes = nullptr;
    Video* video = nullptr;
};

TEST_F(IntroFilm, TheFilmPlaysFullScreenAndATouchEndsIt) {
    ASSERT_TRUE(video->isPlaying());
    EXPECT_EQ(video->current()->file, "Submarine.mp4");
    EXPECT_TRUE(video->current()->fullScreen);
    step(60);
    EXPECT_TRUE(video->isPlaying());
    writes->queued.push_back([](Input& in) { in.touchDown(0, {100, 100}); });
    step();
    EXPECT_FALSE(video->isPlaying());
    ASSERT_EQ(video->history().size(), 1u);
    EXPECT_EQ(video->history()[0].end, VideoEnd::Cancelled);
}

}  // namespace
}  // namespace iw
