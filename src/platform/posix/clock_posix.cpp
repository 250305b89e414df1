/*
 * Gives the clock functions: a 32-bit millisecond tick, a sleep that finishes its interval after
 * interruptions, and the local time with locale-formatted names and a day number counted from 30
 * December 1899.
 */
#include "platform/clock.h"

#include <clocale>
#include <ctime>
#include <time.h>

namespace platform {

std::uint32_t tickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
    // Truncation wraps about every 49.7 days (2^32 ms), so only unsigned differences of ticks stay
    // meaningful.
    return static_cast<std::uint32_t>(ms);
}

void sleepMs(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // On interruption nanosleep stores the time left in ts, so each pass sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

static std::string formatTime(const char* format, const std::tm& tm) {
    char buffer[128];
    const auto n = std::strftime(buffer, sizeof buffer, format, &tm);
    // strftime returns 0 when the text does not fit, giving an empty string.
    return std::string(buffer, n);
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
static std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the ends of the previous year, so a leap day falls last. For
    // example, 1970-01-01 gives y=1969, era=4, yoe=369, doy=306, doe=135080, and
    // 4*146097+135080-719468=0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

LocalTime localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.shortMonthName = formatTime("%b", tm);
    t.shortDayName = formatTime("%a", tm);
    t.shortDate = formatTime("%x", tm);
    t.longTime = formatTime("%X", tm);
    // 30 December 1899 is 25569 days before 1 January 1970.
    t.dayNumber =
        daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) + 25569;
    return t;
}

void adoptUserLocale() {
    // The empty name takes the locale from the environment, which %b, %a, %x and %X then follow.
    std::setlocale(LC_ALL, "");
}

} // namespace platform
