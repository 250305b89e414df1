#include "platform/wait.h"

#include "platform/win32/stopsignal_win32.h"

namespace platform {

bool waitSignalledOrStop(const Waitable& what, const std::function<bool()>& stop) {
    if (!what.valid()) {
        return false;
    }
    const HANDLE handles[2] = {reinterpret_cast<HANDLE>(what.systemObject()), detail::stopEvent()};
    // Without the stop handler nothing wakes the wait on a stop: the flag is looked at often.
    const bool stopWakes = handles[1] != nullptr;
    for (;;) {
        if (stop()) {
            return false;
        }
        const DWORD result =
            ::WaitForMultipleObjects(stopWakes ? 2 : 1, handles, FALSE, stopWakes ? INFINITE : 200);
        if (result == WAIT_OBJECT_0) {
            return true;
        }
        if (result == WAIT_FAILED) {
            return false;
        }
    }
}

} // namespace platform
