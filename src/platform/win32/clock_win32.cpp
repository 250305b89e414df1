#include "platform/clock.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

// Milliseconds since the system started, as GetTickCount gives them, but from the precise
// counter: GetTickCount moves in steps of up to 16 ms, so a wait timed with it could end early.
std::uint32_t tickCount() {
    LARGE_INTEGER frequency{}, now{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
    const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
    return static_cast<std::uint32_t>(ticks / perSecond * 1000 +
                                      ticks % perSecond * 1000 / perSecond);
}

void sleepMs(std::uint32_t ms) {
    ::Sleep(ms);
}

// The date or time in the user's locale by a picture ("MMM") or a flag (DATE_SHORTDATE).
static std::string formatDate(const SYSTEMTIME& time, DWORD flags, const wchar_t* picture) {
    wchar_t buffer[128];
    const int n =
        ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, flags, &time, picture, buffer, 128, nullptr);
    return n > 1 ? detail::narrow(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)))
                 : std::string();
}

static std::string formatTime(const SYSTEMTIME& time) {
    wchar_t buffer[128];
    const int n = ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, buffer, 128);
    return n > 1 ? detail::narrow(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)))
                 : std::string();
}

// Whole days since 30 December 1899 from the system's file time (100 ns units since 1601).
static std::int64_t dayNumberOf(const SYSTEMTIME& time) {
    SYSTEMTIME midnight = time;
    midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
    FILETIME file{};
    ::SystemTimeToFileTime(&midnight, &file);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    constexpr std::uint64_t TicksPerDay = 864000000000ull;
    // 1 January 1601 is 109205 days before 30 December 1899.
    return static_cast<std::int64_t>(ticks / TicksPerDay) - 109205;
}

LocalTime localTimeNow() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    LocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.shortMonthName = formatDate(now, 0, L"MMM");
    t.shortDayName = formatDate(now, 0, L"ddd");
    t.shortDate = formatDate(now, DATE_SHORTDATE, nullptr);
    t.longTime = formatTime(now);
    t.dayNumber = dayNumberOf(now);
    return t;
}

// The system's calls above already follow the user's locale.
void adoptUserLocale() {}

} // namespace platform
