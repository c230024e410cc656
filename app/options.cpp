/*
 * Turns the argument list into Options and finds the folder the game's assets are read from.
 * parseOptions walks the words once from left to right, and a later option overwrites what an
 * earlier one set. The first bad argument ends the walk with a message in the result, so the
 * caller has to look at error before it uses the options. findAssetsDir works on the parsed
 * options, so it runs second, and it reports failure in the same way.
 */
#include "app/options.h"

#include "engine/core/parse.h"

namespace iw {

namespace {

// from_chars reads "nan" and "inf" as floats; no time or count of ours can be either.
bool hasProject(const std::filesystem::path& dir) {
    // With an error code the test answers false for a folder that is missing or cannot be read,
    // instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "project.json", ec);
}

}  // namespace

std::string usage() {
    return "usage: ironwake [options]\n"
           "  --headless            run without window, GPU or sound card\n"
           "  --scene NAME|INDEX    start scene, by build index or name (default 0)\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frame-time S        headless frame length in seconds (default 1/60)\n"
           "  --seed N              seed of the random numbers\n"
           "  --log-file FILE       also write the log to FILE\n"
           "  --data-dir DIR        keep stored settings in DIR\n"
           "  --assets DIR          the assets folder (default: $IW_ASSETS, or the one of the\n"
           "                        source tree the game was built from)\n"
           "  --level N             play level N (from 1) when the gameplay scene starts\n"
           "  --vehicle N           play vehicle N (from 0)\n"
           "  --input FILE          play the scripted input of FILE\n"
           "  --benchmark N         play level N headless for 60 s (or --seconds) in 0.02 s\n"
           "                        steps with automatic input (or --input) and print the\n"
           "                        cost of a step: frames, median, p90, p99 and worst\n"
           "  --help                show this text\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like and moves i past it, so the loop does not
        // read it as an option. That lets the -5 in "--frames -5" reach the range check, which
        // names it in the message.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // An empty path would quietly mean the default folder or no file at all.
        auto path = [&](std::string& out, const char* what) {
            // A false return means r.error is already set, here or in value, so the callers just
            // return r.
            if (!value(out)) return false;
            if (out.empty()) r.error = a + " needs " + what + ", not an empty text";
            return !out.empty();
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // Negative counts are refused because -1 is the mark for no limit; 0 is a valid limit.
            if (!parseNumber(v, o.frames) || o.frames < 0)
                r.error = "--frames needs a whole number, got " + v;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.seconds) || o.seconds < 0)
                r.error = "--seconds needs a number, got " + v;
        } else if (a == "--frame-time") {
            if (!value(v)) return r;
            // Zero is shut out because game time would stand still and runBenchmark divides by
            // this value.
            if (!parseNumber(v, o.frameTime) || o.frameTime <= 0 || o.frameTime > 1)
                r.error = "--frame-time needs a number of seconds in (0, 1], got " + v;
        } else if (a == "--scene") {
            if (!value(v)) return r;
            int index = 0;
            if (v.empty()) {
                r.error = "--scene needs a scene name or build index";
            } else if (parseNumber(v, index)) {
                // The number is tried first: 2 selects build index 2, while text that is not a
                // number is kept as a scene name.
                o.scene = index;
            } else {
                o.scene = v;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            uint64_t seed = 0;
            if (parseNumber(v, seed)) {
                o.seed = seed;
            } else {
                r.error = "--seed needs a whole number from 0 to 18446744073709551615, got " + v;
            }
        } else if (a == "--log-file") {
            if (!path(o.logFile, "a file name")) return r;
        } else if (a == "--data-dir") {
            if (!path(o.dataDir, "a folder")) return r;
        } else if (a == "--assets") {
            if (!path(o.assetsDir, "a folder")) return r;
        } else if (a == "--input") {
            if (!path(o.inputScript, "a file name")) return r;
        } else if (a == "--benchmark") {
            if (!value(v)) return r;
            int n = 0;
            if (!parseNumber(v, n) || n < 1) {
                r.error = "--benchmark needs a level number from 1, got " + v;
            } else {
                // One option stands for several. As words apply in order, a --frame-time before
                // --benchmark is replaced by 0.02, while one after it holds.
                o.benchmark = n;
                o.level = n;
                o.headless = true;
                o.scene = std::string("Gameplay");
                o.frameTime = 0.02f;
            }
        } else if (a == "--level" || a == "--vehicle") {
            if (!value(v)) return r;
            int n = 0;
            // Levels count from 1 and vehicles from 0, so --level 0 is an error and --vehicle 0 is
            // the first vehicle.
            bool isLevel = a == "--level";
            if (!parseNumber(v, n) || n < (isLevel ? 1 : 0)) {
                r.error = a + " needs a whole number from " + (isLevel ? "1" : "0") + ", got " + v;
            } else {
                (isLevel ? o.level : o.vehicle) = n;
            }
        } else {
            r.error = "unknown option " + a;
        }
        if (!r.error.empty()) return r;
    }
    return r;
}

AssetsDir findAssetsDir(const Options& options, const char* envAssets,
                        const std::filesystem::path& executable,
                        const std::filesystem::path& sourceAssets) {
    auto chosen = [](std::filesystem::path dir, const std::string& from) {
        // A folder the user named is final: without project.json it gives an error, not a quiet
        // search elsewhere.
        if (hasProject(dir)) return AssetsDir{dir, ""};
        return AssetsDir{
            dir, "the assets folder " + dir.string() + " (" + from + ") has no project.json"};
    };
    if (!options.assetsDir.empty()) return chosen(options.assetsDir, "from --assets");
    // An IW_ASSETS that is set but empty counts as not set.
    if (envAssets && *envAssets) return chosen(envAssets, "from IW_ASSETS");
    // For /a/build/ironwake this tries /a/build/assets, /a/assets and /assets in turn.
    for (auto dir = executable.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (hasProject(dir / "assets")) return {dir / "assets", ""};
        // The root is its own parent, so without this stop the loop would never end.
        if (dir == dir.parent_path()) break;
    }
    if (hasProject(sourceAssets)) return {sourceAssets, ""};
    return {"", "no assets folder found: give --assets DIR or set IW_ASSETS"};
}

}  // namespace iw
