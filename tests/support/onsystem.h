#pragma once
// Expectations that differ between the systems: each is written out literally, and the test
// takes the one of the system it runs on.

#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif

template <class T> const T& onSystem(const T& posix, const T& windows) {
    return OnWindows ? windows : posix;
}
