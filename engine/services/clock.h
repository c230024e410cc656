// The local date and time of the player's device, and dates to the second as the game stores,
// prints and compares them (the daily reward's span, the rating prompt's "Ratetime").
#pragma once

#include "engine/core/service.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace iw {

enum class Weekday { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A wall-clock date and time to the second, with no time zone: arithmetic and differences
// count plain wall-clock seconds. The text form and parsing cover years 1 to 9999.
class DateTime {
public:
    DateTime() = default;  // 1/1/0001 12:00:00 AM

    // No value when the parts are not a real date and time (month 1-12, hour 0-23, ...).
    static std::optional<DateTime> fromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0);
    // Reads the text form back (leading zeros allowed); no value for any other text.
    static std::optional<DateTime> parse(std::string_view text);

    int year() const;
    int month() const;  // 1-12
    int day() const;    // 1-31
    int hour() const;   // 0-23
    int minute() const;
    int second() const;
    Weekday dayOfWeek() const;

    DateTime addDays(std::int64_t days) const;
    DateTime addHours(std::int64_t hours) const;
    DateTime addSeconds(std::int64_t seconds) const;

    // The default text form: month/day/year and a 12-hour clock, "12/22/2026 10:38:58 PM",
    // "1/5/2027 9:03:07 AM".
    std::string text() const;

    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(std::chrono::local_seconds time) : time(time) {}
    std::chrono::local_days date() const;

    std::chrono::local_seconds time = std::chrono::local_days(std::chrono::year(1) / 1 / 1);

    friend std::int64_t secondsBetween(DateTime from, DateTime to);
};

// to - from in seconds; negative when `to` is earlier.
std::int64_t secondsBetween(DateTime from, DateTime to);
// Whole days of to - from, truncated toward zero: 47 hours is 1 day, -47 hours is -1.
std::int64_t wholeDaysBetween(DateTime from, DateTime to);

// The local date and time. A test or a scripted run sets a time; while one is set, now()
// returns it and it moves only when advanced.
class Clock : public Service {
public:
    DateTime now() const;
    void set(DateTime time) { manual = time; }
    void advance(std::chrono::seconds by);  // only while a time is set
    void useSystemTime() { manual.reset(); }
    bool isSet() const { return manual.has_value(); }

    // The local date and time of a moment, in the time zone the system (or TZ) gives.
    static DateTime localTime(std::chrono::system_clock::time_point moment);

private:
    std::optional<DateTime> manual;
};

}  // namespace iw
