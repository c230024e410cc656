#include "app/options.h"

#include <charconv>

namespace iw {

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::string usage() {
    return "usage: ironwake [options]\n"
           "  --headless            run without window, GPU or sound card\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frame-time S        headless frame length in seconds (default 1/60)\n"
           "  --log-file FILE       also write the log to FILE\n"
           "  --data-dir DIR        keep stored settings in DIR\n"
           "  --help                show this text\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.frames) || o.frames < 0) r.error = "--frames needs a whole number, got " + v;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.seconds) || o.seconds < 0) r.error = "--seconds needs a number, got " + v;
        } else if (a == "--frame-time") {
            if (!value(v)) return r;
            if (!parseNumber(v, o.frameTime) || o.frameTime <= 0 || o.frameTime > 1)
                r.error = "--frame-time needs a number of seconds in (0, 1], got " + v;
        } else if (a == "--log-file") {
            if (!value(o.logFile)) return r;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else {
            r.error = "unknown option " + a;
        }
        if (!r.error.empty()) return r;
    }
    return r;
}

}  // namespace iw
