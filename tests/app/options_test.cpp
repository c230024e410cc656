/*
 * Checks how command line arguments become Options, which error text a bad argument gives, and
 * which assets folder is chosen. parseOptions returns the options together with an error text that
 * is empty on success, so the table of bad arguments compares that text alone. The folder tests
 * build a small tree on disk, since findAssetsDir looks for a project.json there.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>

namespace iw {
namespace {

TEST(Options, ReadEveryOption) {
    ParseResult r =
        parseOptions({"--headless", "--scene", "MainMenu", "--frames", "10", "--seconds", "2.5",
                      "--frame-time", "0.02", "--seed", "18446744073709551615", "--log-file",
                      "l.txt", "--data-dir", "d", "--assets", "a"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, (std::variant<int, std::string>(std::string("MainMenu"))));
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.seconds, 2.5f);
    EXPECT_EQ(o.frameTime, 0.02f);
    // This is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed or
    // floating type would lose it.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.assetsDir, "a");
}

TEST(Options, DefaultsAndSceneByIndex) {
    ParseResult r = parseOptions({});
    EXPECT_EQ(r.options.scene, (std::variant<int, std::string>(0)));
    EXPECT_FALSE(r.options.seed);
    // A value that is wholly a number is a build index; 3D starts with a digit but goes on with a
    // letter, so it stays a scene name.
    EXPECT_EQ(parseOptions({"--scene", "3"}).options.scene, (std::variant<int, std::string>(3)));
    EXPECT_EQ(parseOptions({"--scene", "3D"}).options.scene,
              (std::variant<int, std::string>(std::string("3D"))));
}

// One row of the table: the arguments and the full error text they must give.
struct Bad {
    std::vector<std::string> args;
    const char* error;
};

class BadOptions : public ::testing::TestWithParam<Bad> {};

TEST_P(BadOptions, NameTheArgument) {
    EXPECT_EQ(parseOptions(GetParam().args).error, GetParam().error);
}

// A missing value and an empty one give different messages, as the two --assets rows show. nan has
// rows of its own because it compares false with both ends of a range, so a plain out-of-range
// test would let it pass. 0 is refused for --frame-time since (0, 1] leaves out its lower end.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        Bad{{"--fast"}, "unknown option --fast"}, Bad{{"--scene"}, "--scene needs a value"},
        Bad{{"--scene", ""}, "--scene needs a scene name or build index"},
        Bad{{"--frames", "ten"}, "--frames needs a whole number, got ten"},
        Bad{{"--frames", "-3"}, "--frames needs a whole number, got -3"},
        Bad{{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, got -1"},
        Bad{{"--seed", "1x"}, "--seed needs a whole number from 0 to 18446744073709551615, got 1x"},
        Bad{{"--frame-time", "0"}, "--frame-time needs a number of seconds in (0, 1], got 0"},
        Bad{{"--frame-time", "nan"}, "--frame-time needs a number of seconds in (0, 1], got nan"},
        Bad{{"--seconds", "nan"}, "--seconds needs a number, got nan"},
        Bad{{"--seconds", "inf"}, "--seconds needs a number, got inf"},
        Bad{{"--assets"}, "--assets needs a value"},
        Bad{{"--level", "0"}, "--level needs a whole number from 1, got 0"},
        Bad{{"--vehicle", "-1"}, "--vehicle needs a whole number from 0, got -1"},
        Bad{{"--input"}, "--input needs a value"},
        Bad{{"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
        Bad{{"--log-file", ""}, "--log-file needs a file name, not an empty text"},
        Bad{{"--assets", ""}, "--assets needs a folder, not an empty text"},
        Bad{{"--input", ""}, "--input needs a file name, not an empty text"},
        Bad{{"--benchmark", "0"}, "--benchmark needs a level number from 1, got 0"},
        Bad{{"--benchmark", "big"}, "--benchmark needs a level number from 1, got big"}));

TEST(Options, LevelVehicleAndInputScript) {
    Options o = parseOptions({"--level", "3", "--vehicle", "2", "--input", "run.txt"}).options;
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.vehicle, 2);
    EXPECT_EQ(o.inputScript, "run.txt");
    EXPECT_FALSE(parseOptions({}).options.level.has_value());
}

TEST(Options, ABenchmarkPlaysItsLevelHeadlessInFixedSteps) {
    Options o = parseOptions({"--benchmark", "5", "--seconds", "30"}).options;
    // One option sets several: the level, headless running, the Gameplay scene and steps of 0.02
    // s. --seconds still counts beside it, and 30 s at that step come to 1500 steps.
    EXPECT_EQ(o.benchmark, 5);
    EXPECT_EQ(o.level, 5);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, (std::variant<int, std::string>(std::string("Gameplay"))));
    EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
    EXPECT_FLOAT_EQ(o.seconds, 30);
}

// A temporary tree in which three folders hold a project.json and the one called empty does not.
// The tree is named after the running test, so two tests of this fixture do not share it.
class AssetsFolder : public ::testing::Test {
protected:
    AssetsFolder() {
        base = std::filesystem::temp_directory_path() /
               ("iw_assets_dir_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that was cut short could otherwise be found as assets folders.
        std::filesystem::remove_all(base);
        for (const char* dir : {"tree/assets", "tree/build/app", "env", "source", "empty"})
            std::filesystem::create_directories(base / dir);
        // The stream is a temporary, so the file is written and closed by the end of the
        // statement.
        for (const char* dir : {"tree/assets", "env", "source"})
            std::ofstream(base / dir / "project.json") << "{}";
    }
    ~AssetsFolder() override { std::filesystem::remove_all(base); }
    std::filesystem::path base;
};

TEST_F(AssetsFolder, IsFoundInOrderOfPrecedence) {
    Options o;
    // No file is made at this path. The search works from the path alone and finds the assets
    // folder inside tree, two levels above the program's own folder.
    auto exe = base / "tree/build/app/ironwake";
    auto source = base / "source";
    // The calls show the order: the program's place beats the source folder, the environment value
    // beats both, and --assets beats the environment. The last call has nothing near the program
    // and falls back to the source folder.
    EXPECT_EQ(findAssetsDir(o, nullptr, exe, source).path, base / "tree/assets");
    EXPECT_EQ(findAssetsDir(o, (base / "env").c_str(), exe, source).path, base / "env");
    o.assetsDir = (base / "source").string();
    EXPECT_EQ(findAssetsDir(o, (base / "env").c_str(), exe, source).path, base / "source");
    Options none;
    EXPECT_EQ(findAssetsDir(none, nullptr, base / "empty/ironwake", source).path, source);
}

TEST_F(AssetsFolder, WithoutAProjectTableIsAnError) {
    Options o;
    // The folder exists but has no project.json; the message names both the folder and the option
    // it came from.
    o.assetsDir = (base / "empty").string();
    EXPECT_EQ(
        findAssetsDir(o, nullptr, "/x", "/y").error,
        "the assets folder " + (base / "empty").string() + " (from --assets) has no project.json");
    Options none;
    EXPECT_EQ(findAssetsDir(none, nullptr, base / "empty/ironwake", base / "empty").error,
              "no assets folder found: give --assets DIR or set IW_ASSETS");
}

}  // namespace
}  // namespace iw
