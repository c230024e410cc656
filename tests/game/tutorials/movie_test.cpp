/*
 * Checks that the intro film starts by itself, covers the screen, and stops on a touch or a key.
 * One fixture plays without a decoder, against a set length; the other decodes a real file from an
 * asset folder. Input is queued as a write that takes effect in the next step, and the video
 * service's history tells how each film ended.
 */
#include "game/tutorials/movie.h"

#include "engine/input/input.h"
#include "engine/scene/asset_store.h"
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"
#include "engine/services/video.h"
#include "tests/engine/input/frame_writes.h"
#include "tests/support/assets_dir.h"
#include "tests/support/video_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace iw {
namespace {

using FilmWorld = test::VideoWorld;

class IntroFilm : public FilmWorld {
protected:
    IntroFilm() {
        // The length must be set before the film is made, and it has to outlast the 60 steps of
        // the touch test. Otherwise the film would end by itself and not as cancelled.
        video->headlessLength = 20;
        make<Movie>("Film");
        step();
    }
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

// As the windowed game plays it: decoded from the assets' own film.
class DecodedIntroFilm : public FilmWorld {
protected:
    DecodedIntroFilm() {
        video->setDecoder(FfmpegVideoDecoder::factory());
        video->waitForPictures = true;
    }
    // The asset store is left to each test because one needs the real assets and the other an
    // empty temporary folder.
    void useAssets(const std::filesystem::path& root) { world.addService(std::make_unique<AssetStore>(root)); }
};

TEST_F(DecodedIntroFilm, TheAssetsFilmPlaysFullScreenUntilAKey) {
    useAssets(iw::test::assetsDir());
    make<Movie>("Film");
    step(3);
    ASSERT_TRUE(video->isPlaying());
    EXPECT_TRUE(video->coversScreen());
    ASSERT_NE(video->picture(), nullptr);
    EXPECT_EQ(video->picture()->width, 640);
    EXPECT_EQ(video->picture()->height, 360);
    uint64_t first = video->pictureNumber();
    step(30);
    // A higher picture number after half a second shows that decoding moves on and the first
    // picture is not simply held.
    EXPECT_GT(video->pictureNumber(), first);
    writes->queued.push_back([](Input& in) { in.setKey("Space", true); });
    step();
    EXPECT_FALSE(video->isPlaying());
    EXPECT_FALSE(video->coversScreen());
    EXPECT_EQ(video->history().at(0).end, VideoEnd::Cancelled);
}

// A missing or damaged film must not leave the level behind a black screen.
TEST_F(DecodedIntroFilm, AMissingOrDamagedFilmIsLoggedAndTheLevelGoesOn) {
    auto root = test::uniqueTempPath("film-assets");
    // The folder exists but is empty, so the first pass meets a missing file. The second pass
    // writes a few bytes of plain text under the film's name.
    std::filesystem::create_directories(root / Video::folder);
    useAssets(root);
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        if (damaged) std::ofstream(root / Video::folder / Movie::kFile, std::ios::binary) << "ftyp? no, noise";
        // The log is emptied for each pass, so the missing film's error cannot stand in for the
        // damaged one's.
        world.log().clear();
        make<Movie>(damaged ? "Film2" : "Film1");
        step(2);
        EXPECT_FALSE(video->isPlaying());
        EXPECT_FALSE(video->coversScreen());
        EXPECT_EQ(video->history().back().end, VideoEnd::Failed);
        const LogLine& line = world.log().lines().back();
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.text.find("Video: Submarine.mp4 cannot be played ("), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(damaged ? "it is not an MP4 video" : "the file does not exist"), std::string::npos)
            << line.text;
    }
    step(10);  // nothing is left waiting
    // One entry for each pass: a failed film is not tried again during the ten further steps.
    EXPECT_EQ(video->history().size(), 2u);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace iw
