#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Milliseconds of a monotonic clock as an unsigned 32-bit number; it wraps after ~49 days.
std::uint32_t tickCount();
void sleepMs(std::uint32_t ms);

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string shortMonthName; // the locale's abbreviated month name
    std::string shortDayName;   // the locale's abbreviated weekday name
    std::string shortDate;      // the locale's date representation
    std::string longTime;       // the locale's time representation
    std::int64_t dayNumber = 0; // whole days since 30 December 1899
};
LocalTime localTimeNow();

// Reads the user's locale from the environment once, so month and day names follow it.
void adoptUserLocale();

} // namespace platform
