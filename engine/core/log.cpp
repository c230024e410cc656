/*
 * Sends each line to up to three independent places: standard error, a file and memory.
 */
#include "engine/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace iw {

void Log::write(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    if (echo) std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    if (file.is_open()) {
        file << prefix << text << '\n';
        // Flushing at once keeps the line if the game aborts later, and brings a write failure to
        // light here.
        file.flush();
        // A full disk or a file-size limit: say so once and go on without the file.
        if (!file) {
            // Saved first because close() may change errno.
            int why = errno;
            file.close();
            std::fprintf(stderr, "error: the log file cannot be written any more (%s); the log "
                                 "goes on without it\n", std::strerror(why));
        }
    }
    if (capture) captured.push_back({level, std::string(text)});
}

bool Log::openFile(const std::string& path) {
    file.open(path, std::ios::app);
    if (!file.is_open()) {
        error(str("cannot open log file ", path));
        return false;
    }
    return true;
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

int Log::count(std::string_view text) const {
    int n = 0;
    // Matches whole lines only, and the stored text has no "error: " prefix.
    for (const auto& line : captured) n += line.text == text;
    return n;
}

}  // namespace iw
