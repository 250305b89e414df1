#include "platform/windowstate.h"

#include "platform/environment.h"
#include "platform/posix/detached_posix.h"
#include "platform/posix/wayland_posix.h"
#include "platform/process.h"

#include <charconv>
#include <string>

namespace platform {

namespace {

// The watcher's time limit. TASKLANE_FIRST_WINDOW_WAIT_MS (a whole number of milliseconds above
// 0) shortens it for the tests that watch it give up; users have no reason to set it, and any
// other value leaves FirstWindowWaitMs.
int firstWindowWaitMs() {
    const std::string text = environmentVariable("TASKLANE_FIRST_WINDOW_WAIT_MS").value_or("");
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool usable = !text.empty() && error == std::errc() && end == text.data() + text.size();
    return usable && value > 0 ? value : FirstWindowWaitMs;
}

} // namespace

const char* windowStateWatcherName() {
    return "tasklane-windowstate";
}

bool showFirstWindowAs(std::uint32_t processId, WindowState state) {
    if (processId == 0 || state == WindowState::Default) {
        return false;
    }
    // A Wayland compositor lets no program change another program's window: skipped there.
    if (waylandDisplayUsable() || environmentVariable("DISPLAY").value_or("").empty()) {
        return false;
    }
    const std::string watcher = programFolder() + windowStateWatcherName();
    if (!isProgramFile(watcher)) {
        return false;
    }
    std::string error;
    return startDetached(
        {watcher,
         {watcher, std::to_string(processId), state == WindowState::Maximized ? "max" : "min",
          std::to_string(firstWindowWaitMs())}},
        error);
}

} // namespace platform
