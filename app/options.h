// The command line of the game: what to run and how, parsed once at start.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace iw {

struct Options {
    bool headless = false;
    int frames = -1;          // headless: stop after this many frames (-1: run on)
    float seconds = -1;       // headless: stop after this much game time
    float frameTime = 1.0f / 60.0f;
    std::string logFile;
    std::string dataDir;
    bool help = false;
};

// Returns the options, or an error message naming the bad argument.
struct ParseResult {
    Options options;
    std::string error;
};
ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace iw
