/*
 * Checks a cache that synthesizes a sound on the first request, keeps it in a file and reads that
 * file on later requests. Each test works in a fresh folder and captures the log, because trouble
 * with a file shows there and not in the returned clip. What the cache gives is compared with a
 * direct call of generateClip, whether the sound was just made, read back or replaced after
 * damage.
 */
#include "engine/audio/clip_cache.h"

#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "tests/support/game_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace iw {
namespace {

namespace fs = std::filesystem;

class ClipCacheTest : public ::testing::Test {
protected:
    ClipCacheTest() : folder(test::freshFolder()), cache(folder / "clips", &log) {
        log.setEcho(false);
        log.setCapture(true);
    }
    ~ClipCacheTest() override {
        // The error code keeps remove_all from throwing on a file system error; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    bool said(std::string_view part) const {
        return std::ranges::any_of(log.lines(), [&](const LogLine& l) {
            return l.level == LogLevel::Error && l.text.find(part) != std::string::npos;
        });
    }
    // A null clip gives false before anything is read from it. The samples are compared exactly,
    // so a stored file may not round them.
    bool sameAsMade(const std::shared_ptr<AudioClip>& clip, const char* name) const {
        auto made = generateClip(name);
        return clip && clip->name() == name &&
               std::ranges::equal(clip->floatSamples(), made->floatSamples());
    }

    // The order of these members matters: the cache is built last, from a finished path and a live
    // log, and is destroyed first.
    fs::path folder;
    Log log;
    ClipCache cache;
};

TEST_F(ClipCacheTest, ASoundIsMadeOnceAndReadBackAsMade) {
    EXPECT_TRUE(sameAsMade(cache.clip("cannon"), "cannon"));
    fs::path file = cache.fileOf("cannon");
    ASSERT_TRUE(fs::is_regular_file(file));
    auto written = fs::last_write_time(file);
    // A second cache over the same folder reads the file and leaves it alone.
    ClipCache again(folder / "clips", &log);
    EXPECT_TRUE(sameAsMade(again.clip("cannon"), "cannon"));
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(cache.clip("whistle"), nullptr);
}

TEST_F(ClipCacheTest, AFileOfAnEarlierVersionIsRemovedWhenTheSoundIsKeptAnew) {
    fs::create_directories(folder / "clips");
    // The version is part of the file name, so the new file does not overwrite the old one. The
    // old one has to be deleted by name.
    fs::path earlier = folder / "clips" / ("cannon.v" + std::to_string(ClipCache::kVersion - 1) + ".clip");
    std::ofstream(earlier) << "an older layout";
    EXPECT_TRUE(sameAsMade(cache.clip("cannon"), "cannon"));
    EXPECT_TRUE(fs::is_regular_file(cache.fileOf("cannon")));
    EXPECT_FALSE(fs::exists(earlier));
}

// Each way a stored sound can be damaged: it is said, made again and written anew.
TEST_F(ClipCacheTest, ADamagedFileIsMadeAgain) {
    struct Damage {
        const char* what;
        std::function<void(const fs::path&)> apply;
    } damages[] = {
        {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 3); }},
        {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "xxxx"; }},
        {"a flipped sample", [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // Writing in the middle leaves the size and the beginning of the file as they were,
             // so a look at the length or the header alone would not notice the change.
             io.seekp(std::streamoff(fs::file_size(f) / 2));
             io.put('\x7f');
         }},
        {"another kind of file", [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.write("RIFF", 4);
         }},
        {"a folder", [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         }},
    };
    for (const Damage& d : damages) {
        log.clear();
        // Puts a good file in place first, so there is something to damage.
        ASSERT_TRUE(cache.clip("splash"));
        fs::path file = cache.fileOf("splash");
        d.apply(file);
        if (fs::is_directory(file)) {
            // A folder cannot be renamed over: the sound is still given, and said to be unkept.
            EXPECT_TRUE(sameAsMade(cache.clip("splash"), "splash")) << d.what;
            EXPECT_TRUE(said("cannot be kept")) << d.what;
            // Clears the path again, so a case added after this one can write its file.
            fs::remove_all(file);
            continue;
        }
        EXPECT_TRUE(sameAsMade(cache.clip("splash"), "splash")) << d.what;
        EXPECT_TRUE(said("is damaged")) << d.what;
        // Drops the message about the damage. If the next request logs nothing, the file was
        // written anew and read without complaint.
        log.clear();
        EXPECT_TRUE(sameAsMade(cache.clip("splash"), "splash")) << d.what;
        EXPECT_TRUE(log.lines().empty()) << d.what << ": not written anew";
    }
}

TEST_F(ClipCacheTest, AFolderThatCannotBeWrittenOnlyCostsTheSynthesis) {
    fs::create_directories(folder);
    // A plain file holding the folder's name stops the folder from being created whatever rights
    // the test runs with, which permission bits would not do for root.
    std::ofstream(folder / "clips") << "a file where the folder should be";
    EXPECT_TRUE(sameAsMade(cache.clip("gunfire"), "gunfire"));
    EXPECT_TRUE(said("cannot be kept"));
    ClipCache none("", &log);
    EXPECT_TRUE(sameAsMade(none.clip("gunfire"), "gunfire"));
}

}  // namespace
}  // namespace iw
