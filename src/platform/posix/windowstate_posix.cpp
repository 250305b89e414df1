#include "platform/windowstate.h"

#include "platform/environment.h"
#include "platform/posix/detached_posix.h"
#include "platform/posix/wayland_posix.h"
#include "platform/process.h"

#include <string>

namespace platform {

const char* windowStateWatcherName() {
    return "tasklane-windowstate";
}

bool showFirstWindowAs(int pid, WindowState state) {
    if (pid <= 0 || state == WindowState::Default) {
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
         {watcher, std::to_string(pid), state == WindowState::Maximized ? "max" : "min",
          std::to_string(FirstWindowWaitMs)}},
        error);
}

} // namespace platform
