// The command line of the game: what to run and how, parsed once at start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace iw {

struct Options {
    bool headless = false;
    int frames = -1;     // headless: stop after this many frames (-1: run on)
    float seconds = -1;  // headless: stop after this much game time
    float frameTime = 1.0f / 60.0f;
    std::variant<int, std::string> scene = 0;  // start scene: build index or name
    std::optional<uint64_t> seed;
    std::string logFile;
    std::string dataDir;
    std::string assetsDir;
    std::string inputScript;     // scripted input file
    std::optional<int> level;    // 1-based level the gameplay scene plays
    std::optional<int> vehicle;  // 0-based vehicle index
    std::optional<int> benchmark;  // level a benchmark run plays (headless, timed steps)
    bool help = false;
};

// Returns the options, or an error message naming the bad argument.
struct ParseResult {
    Options options;
    std::string error;
};
ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

// The assets folder: --assets, else $IW_ASSETS, else the first folder holding
// assets/project.json above the executable, else the source tree's. An error when the chosen
// folder has no project.json.
struct AssetsDir {
    std::filesystem::path path;
    std::string error;
};
AssetsDir findAssetsDir(const Options& options, const char* envAssets,
                        const std::filesystem::path& executable,
                        const std::filesystem::path& sourceAssets);

}  // namespace iw
