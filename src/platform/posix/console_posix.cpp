#include "platform/console.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
std::atomic<bool>* stopFlag = nullptr;
volatile std::sig_atomic_t stopCount = 0;
int stopPipe[2] = {-1, -1};

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

extern "C" void onStopSignal(int) {
    if (stopCount > 0) {
        ::_exit(0); // a second Ctrl+C ends the process; the exit code stays 0
    }
    stopCount = 1;
    if (stopFlag != nullptr) {
        stopFlag->store(true);
    }
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(stopPipe[1], &byte, 1);
    }
}
} // namespace

void writeStdout(std::string_view text) {
    writeAll(STDOUT_FILENO, text);
}

void writeStderr(std::string_view text) {
    writeAll(STDERR_FILENO, text);
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void installStopHandler(std::atomic<bool>* flag) {
    stopFlag = flag;
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe[0] = stopPipe[1] = -1;
    }
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
}

void keepRunningOnClosedOutput() {
    ::signal(SIGPIPE, SIG_IGN);
}

int stopSignalFd() {
    return stopPipe[0];
}

} // namespace platform
