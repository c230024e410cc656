// The one log of a running game: info and error lines to standard error, an optional file,
// and an in-memory capture that tests read back.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Returns false (and logs why) when the file cannot be opened.
    bool openFile(const std::string& path);
    void setEcho(bool toStderr) { echo = toStderr; }
    void setCapture(bool keep) { capture = keep; }

    const std::vector<LogLine>& lines() const { return captured; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { captured.clear(); }

private:
    bool echo = true;
    bool capture = false;
    std::ofstream file;
    std::vector<LogLine> captured;
};

// Joins values into one line the way the game's diagnostics print them.
template <class... Args>
std::string str(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

}  // namespace iw
