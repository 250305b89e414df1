/*
 * Waits until a waitable object's descriptor is readable, hung up or in error, or until the stop
 * callback asks to stop. When the stop signal's descriptor exists, poll also watches it and sleeps
 * without limit; otherwise the callback is asked again every 200 ms.
 */
#include "platform/wait.h"

#include "platform/posix/stopsignal_posix.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

// Empties the stop descriptor, so a signal that was already seen does not wake the next poll at
// once.
static void drain(int fd) {
    char buffer[64];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
}

bool waitSignalledOrStop(const Waitable& what, const std::function<bool()>& stop) {
    if (!what.valid()) {
        return false;
    }
    const int fd = static_cast<int>(what.systemObject());
    // A byte left from an earlier stop only costs one more turn of the loop.
    const int stopFd = detail::stopSignalFd();
    for (;;) {
        if (stop()) {
            return false;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, stopFd >= 0 ? 2 : 1, stopFd >= 0 ? -1 : 200);
        // An interrupted poll only goes round the loop again.
        if (n < 0 && errno != EINTR) {
            return false;
        }
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            return true;
        }
        if (n > 0 && (fds[1].revents & POLLIN) != 0) {
            drain(stopFd);
        }
    }
}

} // namespace platform
