/*
 * Turns calendar dates into one count of wall-clock seconds and back, and supplies the current
 * local time. fromParts checks parts from both sources: parse hands it what it read from text,
 * Clock::localTime what the system reports. The calendar getters split the stored count afresh on
 * each call, and text() prints through them. Clock::now prefers a time set by hand and asks the
 * system when there is none.
 */
#include "engine/services/clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/core/assert.h"

namespace iw {

using namespace std::chrono;

namespace {

// Reads the text form from left to right; each step fails without moving on a mismatch.
class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    // Takes digits greedily up to maxDigits, and changes at and out only on success. The calls in
    // parse ask for at most four digits, so value cannot overflow an int.
    bool number(size_t minDigits, size_t maxDigits, int& out) {
        size_t digits = 0;
        int value = 0;
        while (digits < maxDigits && at + digits < text.size() && isDigit(text[at + digits]))
            value = value * 10 + (text[at + digits++] - '0');
        if (digits < minDigits) return false;
        at += digits;
        out = value;
        return true;
    }
    bool literal(std::string_view expected) {
        // at never passes the end of text, which substr requires; a text that ends early gives a
        // shorter piece and so a mismatch.
        if (text.substr(at, expected.size()) != expected) return false;
        at += expected.size();
        return true;
    }
    bool done() const { return at == text.size(); }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text;
    size_t at = 0;
};

}  // namespace

std::optional<DateTime> DateTime::fromParts(int year, int month, int day, int hour, int minute,
                                            int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    // std::chrono::day holds a small unsigned number, so the int is pinned first: 300 becomes 255
    // and -1 becomes 0, and date.ok() turns both down. ok() also knows month lengths and leap
    // years.
    year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                        std::chrono::day(unsigned(std::clamp(day, 0, 255)))};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    return DateTime(local_days(date) + hours(hour) + minutes(minute) + seconds(second));
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
    Reader in(text);
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    bool read = in.number(1, 2, month) && in.literal("/") && in.number(1, 2, day) &&
                in.literal("/") && in.number(4, 4, year) && in.literal(" ") &&
                in.number(1, 2, hour) && in.literal(":") && in.number(2, 2, minute) &&
                in.literal(":") && in.number(2, 2, second) && in.literal(" ");
    if (!read || hour < 1 || hour > 12) return std::nullopt;
    bool pm = in.literal("PM");
    if (!pm && !in.literal("AM")) return std::nullopt;
    if (!in.done()) return std::nullopt;
    // The hour 12 wraps to the start of its half: 12 AM gives 0, 12 PM gives 0 + 12 = 12, and 1 PM
    // gives 13.
    return fromParts(year, month, day, hour % 12 + (pm ? 12 : 0), minute, second);
}

// floor rounds toward the past even for the negative counts before 1970, where a truncating cast
// would give the following day. That keeps time - date() from 0 up to one second short of a day,
// as hour(), minute() and second() need.
local_days DateTime::date() const { return floor<days>(time); }

int DateTime::year() const { return int(year_month_day(date()).year()); }
int DateTime::month() const { return int(unsigned(year_month_day(date()).month())); }
int DateTime::day() const { return int(unsigned(year_month_day(date()).day())); }
int DateTime::hour() const { return int(hh_mm_ss(time - date()).hours().count()); }
int DateTime::minute() const { return int(hh_mm_ss(time - date()).minutes().count()); }
int DateTime::second() const { return int(hh_mm_ss(time - date()).seconds().count()); }

Weekday DateTime::dayOfWeek() const {
    return Weekday(std::chrono::weekday(date()).c_encoding());
}

DateTime DateTime::addDays(std::int64_t count) const { return DateTime(time + days(count)); }
DateTime DateTime::addHours(std::int64_t count) const { return DateTime(time + hours(count)); }
DateTime DateTime::addSeconds(std::int64_t count) const {
    return DateTime(time + seconds(count));
}

std::string DateTime::text() const {
    int clockHour = hour() % 12 == 0 ? 12 : hour() % 12;
    char out[48];
    std::snprintf(out, sizeof out, "%d/%d/%04d %d:%02d:%02d %s", month(), day(), year(),
                  clockHour, minute(), second(), hour() < 12 ? "AM" : "PM");
    return out;
}

std::int64_t secondsBetween(DateTime from, DateTime to) {
    return (to.time - from.time).count();
}

std::int64_t wholeDaysBetween(DateTime from, DateTime to) {
    return secondsBetween(from, to) / (24 * 60 * 60);
}

DateTime Clock::now() const {
    return manual ? *manual : localTime(system_clock::now());
}

void Clock::advance(std::chrono::seconds by) {
    // The next line dereferences manual, so a time must have been set.
    IW_ASSERT(manual, "only a set clock can be advanced");
    manual = manual->addSeconds(by.count());
}

DateTime Clock::localTime(system_clock::time_point moment) {
    // Rounding down first puts a moment before 1970 in the second it lies in, whichever way
    // to_time_t would round.
    std::time_t whole = system_clock::to_time_t(floor<seconds>(moment));
    std::tm parts{};
    localtime_r(&whole, &parts);
    // A leap second shows as :60; the game's dates count 0-59.
    auto local = DateTime::fromParts(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                     parts.tm_hour, parts.tm_min, std::min(parts.tm_sec, 59));
    IW_ASSERT(local, "the system's local time is outside years 1 to 9999");
    return *local;
}

}  // namespace iw
