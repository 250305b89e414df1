#include "platform/windowstate.h"

namespace platform {

const char* windowStateWatcherName() {
    return "tasklane-windowstate.exe";
}

// A program started here gets its window state with its start (startProcess and openWithShell
// pass it to the system), so nothing is left to watch.
bool showFirstWindowAs(std::uint32_t, WindowState) {
    return false;
}

} // namespace platform
