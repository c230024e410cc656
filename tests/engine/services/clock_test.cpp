/*
 * Checks DateTime, a calendar date and time in whole seconds, and Clock, which gives either a time
 * that was set or the system's local time. The DateTime tests go from building dates out of parts,
 * through arithmetic and differences, to the text form and reading it back. Most dates come from
 * the helper at(), so those tests rely on fromParts working. The time zone test changes the TZ
 * variable of the whole process and puts it back after each case.
 */
#include "engine/services/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace iw {

// Lets failures print dates as text.
void PrintTo(const DateTime& date, std::ostream* out) { *out << date.text(); }

namespace {

// A date that does not exist is reported as a test failure, and the default DateTime is returned
// so that the test can go on. It uses EXPECT because googletest's ASSERT macros cannot be used in
// a function that returns a value.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    auto date = DateTime::fromParts(year, month, day, hour, minute, second);
    EXPECT_TRUE(date) << year << "-" << month << "-" << day;
    return date.value_or(DateTime());
}

// Plain unchecked numbers, so that a table can also hold dates that do not exist.
struct Parts {
    int year, month, day, hour, minute, second;
};

// Years run from 1 to 9999 and seconds stop at 59, so a leap second is refused. The February rows
// follow the Gregorian rule: 2024 divides by 4 and is a leap year, 1900 divides by 100 and is not,
// 2000 divides by 400 and is one again.
TEST(DateTime, FromPartsAcceptsOnlyRealDates) {
    const struct {
        Parts parts;
        bool valid;
    } cases[] = {
        {{2026, 12, 22, 22, 38, 58}, true}, {{2024, 2, 29, 0, 0, 0}, true},
        {{2023, 2, 29, 0, 0, 0}, false},    {{2000, 2, 29, 0, 0, 0}, true},
        {{1900, 2, 29, 0, 0, 0}, false},    {{2026, 4, 31, 0, 0, 0}, false},
        {{2026, 13, 1, 0, 0, 0}, false},    {{2026, 0, 1, 0, 0, 0}, false},
        {{2026, 1, 0, 0, 0, 0}, false},     {{2026, 1, -3, 0, 0, 0}, false},
        {{2026, 1, 1, 24, 0, 0}, false},    {{2026, 1, 1, -1, 0, 0}, false},
        {{2026, 1, 1, 0, 60, 0}, false},    {{2026, 1, 1, 0, 0, 60}, false},
        {{0, 1, 1, 0, 0, 0}, false},        {{1, 1, 1, 0, 0, 0}, true},
        {{9999, 12, 31, 23, 59, 59}, true}, {{10000, 1, 1, 0, 0, 0}, false},
        {{0, 0, 0, 0, 0, 0}, false},  // the daily reward's keys before any collection
    };
    for (const auto& c : cases) {
        const Parts& p = c.parts;
        auto date = DateTime::fromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
        ASSERT_EQ(date.has_value(), c.valid) << p.year << "-" << p.month << "-" << p.day << " "
                                             << p.hour << ":" << p.minute << ":" << p.second;
        // A refused date has no parts to compare. For the others, reading every part back shows
        // that nothing was shifted or normalised.
        if (!date) continue;
        EXPECT_EQ(date->year(), p.year);
        EXPECT_EQ(date->month(), p.month);
        EXPECT_EQ(date->day(), p.day);
        EXPECT_EQ(date->hour(), p.hour);
        EXPECT_EQ(date->minute(), p.minute);
        EXPECT_EQ(date->second(), p.second);
    }
}

TEST(DateTime, DayOfWeek) {
    EXPECT_EQ(at(2026, 12, 22).dayOfWeek(), Weekday::Tuesday);
    EXPECT_EQ(at(2000, 1, 1).dayOfWeek(), Weekday::Saturday);
    // The last second of a day before 1970 must still belong to that day, which a count of seconds
    // from 1970 rounded towards zero would get wrong.
    EXPECT_EQ(at(1969, 7, 20, 23, 59, 59).dayOfWeek(), Weekday::Sunday);
    EXPECT_EQ(at(2024, 2, 29).dayOfWeek(), Weekday::Thursday);
    EXPECT_EQ(at(2024, 2, 29).addDays(1).dayOfWeek(), Weekday::Friday);
}

TEST(DateTime, ArithmeticCrossesMonthsYearsAndLeapDays) {
    EXPECT_EQ(at(2024, 2, 28).addDays(1), at(2024, 2, 29));
    EXPECT_EQ(at(2024, 2, 28).addDays(2), at(2024, 3, 1));
    EXPECT_EQ(at(2023, 2, 28).addDays(1), at(2023, 3, 1));
    EXPECT_EQ(at(2023, 12, 31, 23, 59, 59).addSeconds(1), at(2024, 1, 1));
    EXPECT_EQ(at(2024, 1, 1).addSeconds(-1), at(2023, 12, 31, 23, 59, 59));
    // 24 hours back from 00:30 on 1 March 2026 is 00:30 on 28 February, as 2026 is no leap year,
    // and one more hour gives 23:30 on the 27th.
    EXPECT_EQ(at(2026, 3, 1, 0, 30).addHours(-25), at(2026, 2, 27, 23, 30));
    EXPECT_EQ(at(2026, 12, 30, 22, 0, 0).addDays(3), at(2027, 1, 2, 22, 0, 0));
    EXPECT_EQ(at(2026, 5, 5).addDays(-400).addDays(400), at(2026, 5, 5));
}

// Differences are positive when the second date is the later one. Whole days are cut towards zero
// on both sides: 47 h 59 min 59 s is 1 day, -86399 s is 0 days, and -47 h is -1 day, not -2.
TEST(DateTime, DifferencesInSecondsAndWholeDays) {
    const DateTime then = at(2026, 6, 10, 10, 0, 0);
    const struct {
        std::int64_t seconds;
        std::int64_t days;
    } cases[] = {
        {0, 0},           {86399, 0},        {86400, 1},  {47 * 3600 + 3599, 1},
        {48 * 3600, 2},   {-86399, 0},       {-86400, -1}, {-47 * 3600, -1},
        {400 * 86400, 400},
    };
    for (const auto& c : cases) {
        DateTime now = then.addSeconds(c.seconds);
        EXPECT_EQ(secondsBetween(then, now), c.seconds);
        EXPECT_EQ(secondsBetween(now, then), -c.seconds);
        EXPECT_EQ(wholeDaysBetween(then, now), c.days) << c.seconds << " s";
    }
    // Collecting at 10:00 and starting at 09:59 the next day is less than a day.
    EXPECT_EQ(wholeDaysBetween(then, at(2026, 6, 11, 9, 59, 0)), 0);
    EXPECT_EQ(wholeDaysBetween(then, at(2026, 6, 11, 10, 0, 0)), 1);
    // Across a month end and a leap day the span counts real days.
    EXPECT_EQ(wholeDaysBetween(at(2024, 2, 28), at(2024, 3, 1)), 2);
}

// Month, day and hour are written without leading zeros, minutes and seconds with two digits and
// the year with four. On the 12-hour clock both hour 0 and hour 12 are written as 12, so 00:59:59
// becomes 12:59:59 AM and noon 12:00:00 PM.
TEST(DateTime, TextForm) {
    const struct {
        DateTime date;
        const char* text;
    } cases[] = {
        {at(2026, 12, 22, 22, 38, 58), "12/22/2026 10:38:58 PM"},
        {at(2027, 1, 5, 9, 3, 7), "1/5/2027 9:03:07 AM"},
        {at(2026, 1, 1, 0, 0, 0), "1/1/2026 12:00:00 AM"},
        {at(2026, 1, 1, 0, 59, 59), "1/1/2026 12:59:59 AM"},
        {at(2026, 7, 4, 12, 0, 0), "7/4/2026 12:00:00 PM"},
        {at(2026, 7, 4, 23, 59, 59), "7/4/2026 11:59:59 PM"},
        {at(1, 1, 1), "1/1/0001 12:00:00 AM"},
        {DateTime(), "1/1/0001 12:00:00 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.date.text(), c.text);
}

TEST(DateTime, ParseReadsEveryTextFormBack) {
    // A step that is not a whole number of minutes visits every hour, minute and second.
    DateTime date = at(2025, 1, 1);
    // Each step is 7 h 13 min 17 s, or 25997 s. 5000 of them cover a little over four years, which
    // takes in 29 February 2028.
    for (int i = 0; i < 5000; ++i, date = date.addSeconds(7 * 3600 + 13 * 60 + 17)) {
        auto back = DateTime::parse(date.text());
        ASSERT_TRUE(back) << date.text();
        ASSERT_EQ(*back, date) << date.text();
    }
    // Leading zeros in month, day and hour are read too, although text() never writes them.
    EXPECT_EQ(DateTime::parse("01/05/2027 09:03:07 AM"), at(2027, 1, 5, 9, 3, 7));
    EXPECT_EQ(DateTime::parse("12/31/9999 11:59:59 PM"), at(9999, 12, 31, 23, 59, 59));
}

// Parsing takes the whole string or nothing: the time needs seconds and a capital AM or PM, the
// hour must lie between 1 and 12, minutes need two digits and the year four, and even one space
// before or after is refused. Well-formed dates that do not exist, such as 2/29/2025, fail as
// well.
TEST(DateTime, ParseRefusesOtherText) {
    const char* refused[] = {
        "",
        "12/22/2026",
        "12/22/2026 10:38:58",
        "12/22/2026 10:38 PM",
        "12/22/26 10:38:58 PM",
        "12-22-2026 10:38:58 PM",
        "13/1/2026 1:00:00 AM",
        "0/1/2026 1:00:00 AM",
        "2/30/2026 1:00:00 AM",
        "2/29/2025 1:00:00 AM",
        "12/22/2026 0:38:58 PM",
        "12/22/2026 13:38:58 PM",
        "12/22/2026 10:60:00 PM",
        "12/22/2026 10:3:58 PM",
        "12/22/2026 10:38:58 pm",
        "12/22/2026 10:38:58 XM",
        "12/22/2026 10:38:58 PM ",
        " 12/22/2026 10:38:58 PM",
        "123/1/2026 1:00:00 AM",
        "12/22/0000 10:38:58 PM",
        "2026-12-22T22:38:58",
    };
    for (const char* text : refused) EXPECT_FALSE(DateTime::parse(text)) << '"' << text << '"';
}

TEST(Clock, SetTimeStaysUntilAdvanced) {
    Clock clock;
    EXPECT_FALSE(clock.isSet());
    clock.set(at(2026, 6, 10, 10, 0, 0));
    EXPECT_TRUE(clock.isSet());
    EXPECT_EQ(clock.now(), at(2026, 6, 10, 10, 0, 0));
    // The second reading shows that a set time does not run on by itself.
    EXPECT_EQ(clock.now(), at(2026, 6, 10, 10, 0, 0));
    // 48 hours would lead to 10:00 on the 12th; one minute less gives 9:59.
    clock.advance(std::chrono::hours(47) + std::chrono::minutes(59));
    EXPECT_EQ(clock.now(), at(2026, 6, 12, 9, 59, 0));
    clock.useSystemTime();
    EXPECT_FALSE(clock.isSet());
}

// The failing call runs in a child process, and the text is matched against what that process
// writes to its error output. The suite name ends in DeathTest so that googletest runs it before
// the other suites.
TEST(ClockDeathTest, AdvancingTheSystemClockIsAnError) {
    Clock clock;
    EXPECT_DEATH(clock.advance(std::chrono::seconds(1)), "only a set clock can be advanced");
}

TEST(Clock, SystemTimeLiesBetweenTwoReadings) {
    Clock clock;
    DateTime before = Clock::localTime(std::chrono::system_clock::now());
    DateTime now = clock.now();
    DateTime after = Clock::localTime(std::chrono::system_clock::now());
    // The comparisons allow equality because the three readings usually fall into the same second.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_GE(now.year(), 2024);
}

// Restores the process's time zone when a test has changed it.
class TimeZone {
public:
    // Sets TZ for as long as the object lives. The old value is copied into a string first, as
    // setenv may invalidate the pointer getenv returned, and tzset makes the C library take up the
    // new zone.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // A variable that was not set before is removed again rather than left empty, since an empty
    // TZ has a meaning of its own.
    ~TimeZone() {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value if TZ was not set when the object was made.
    std::optional<std::string> saved;
};

// In POSIX zone strings the number is what must be added to local time to get UTC, so the sign
// looks reversed: EST5 is five hours behind UTC and shows 19:00 of the day before, while -5:30 is
// five and a half hours ahead.
TEST(Clock, LocalTimeFollowsTheTimeZone) {
    using namespace std::chrono;
    const auto millennium = system_clock::time_point(seconds(946684800));  // 2000-01-01 UTC
    const struct {
        const char* zone;
        DateTime local;
    } cases[] = {
        {"UTC0", at(2000, 1, 1, 0, 0, 0)},
        {"EST5", at(1999, 12, 31, 19, 0, 0)},
        {"<+0530>-5:30", at(2000, 1, 1, 5, 30, 0)},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the old zone is back before the next one is set.
        TimeZone zone(c.zone);
        EXPECT_EQ(Clock::localTime(millennium), c.local) << c.zone;
        // Fractions of a second are cut off, not rounded up, so 999 ms later is still the same
        // DateTime.
        EXPECT_EQ(Clock::localTime(millennium + milliseconds(999)), c.local) << c.zone;
    }
}

}  // namespace
}  // namespace iw
