#pragma once
#include <cstdint>

namespace platform {

enum class WindowState { Default, Maximized, Minimized };

// How long after a program's start its first window may appear and still be shown as asked
// (tests shorten it, see firstWindowWaitMs in the platform's window-state unit).
inline constexpr int FirstWindowWaitMs = 10000;

// Shows the first normal window that the process, or a process it started, opens within
// FirstWindowWaitMs maximised or minimised. Returns at once: a small watcher beside this program
// waits for the window, also after this program has ended, and ends as soon as the window is
// handled or the time is up. Best effort: false when nothing can watch (no X display, a
// Wayland session where another program's window cannot be reached, the watcher missing).
bool showFirstWindowAs(std::uint32_t processId, WindowState state);

// The name of the watcher program, installed beside this one.
const char* windowStateWatcherName();

} // namespace platform
