#include "platform/windowstate.h"

#include "platform/win32/text_win32.h"

namespace platform {

const char* windowStateWatcherName() {
    return "tasklane-windowstate.exe";
}

// Programs are not started on this system yet (startProcess says so), so no window is watched.
bool showFirstWindowAs(std::uint32_t, WindowState) {
    detail::notAvailableYet("Showing a started program maximised or minimised");
}

} // namespace platform
