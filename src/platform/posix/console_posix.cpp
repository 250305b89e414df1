#include "platform/console.h"

#include "platform/posix/foldercopy_posix.h"
#include "platform/posix/stopsignal_posix.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {
std::atomic<bool>* stopFlag = nullptr;
volatile std::sig_atomic_t stopCount = 0;
int stopPipe[2] = {-1, -1};

// Status lines held back for standard output. The signal handlers that end the program write
// them too, so they live in a fixed block whose filled length is published only after the
// bytes are in place; the block fits in one write to a pipe, which a reader gets whole.
constexpr std::size_t HeldCapacity = PIPE_BUF;
char held[HeldCapacity];
std::atomic<std::size_t> heldSize{0};
std::atomic<bool> writingHeld{false}; // the program itself is writing the block
static_assert(std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// A line that arrives this long after the oldest held one sends the block: a slow run still
// shows its lines as it goes.
constexpr std::int64_t HoldLimitMs = 100;
std::int64_t heldSinceMs = 0;

enum class Holding { Undecided, Yes, No };
Holding holding = Holding::Undecided;

// The errno of the first failed write to standard output; 0 while none failed.
std::atomic<int> stdoutError{0};

void noteStdoutError(int fd, int error) {
    int none = 0;
    if (fd == STDOUT_FILENO) {
        stdoutError.compare_exchange_strong(none, error);
    }
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            noteStdoutError(fd, n < 0 ? errno : EIO);
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::int64_t nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// For the handlers: only system calls, and never a block that the program is writing already.
void writeHeldBeforeEnd() {
    if (!writingHeld.load()) {
        writeAll(STDOUT_FILENO, held, heldSize.load());
    }
}

// Sets the stop flag and wakes a wait in poll().
void requestStop() {
    if (stopFlag != nullptr) {
        stopFlag->store(true);
    }
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(stopPipe[1], &byte, 1);
    }
}

extern "C" void onStopSignal(int) {
    if (stopCount > 0) {
        detail::removeFilesCopiedAhead();
        writeHeldBeforeEnd();
        ::_exit(0); // a second Ctrl+C ends the process; the exit code stays 0
    }
    stopCount = 1;
    requestStop();
}

std::atomic<bool> runUnderWay{false};
volatile std::sig_atomic_t terminationPending = 0;

// SIGTERM ends the program by the signal, after the held lines. During a run the first one
// stops the run like the stop button, so nothing is left half done, and the program ends once
// the run has returned (endIfTerminated); a second one ends it at once.
extern "C" void onTerminateSignal(int number) {
    if (runUnderWay.load() && terminationPending == 0) {
        terminationPending = 1;
        requestStop();
        return;
    }
    detail::removeFilesCopiedAhead();
    writeHeldBeforeEnd();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// An ignored signal stays ignored: the shell that started the program asked for that (a
// background job of a script, a wrapper that keeps a program alive when its terminal goes).
bool isIgnored(int number) {
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void installHandler(int number, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(number, &sa, nullptr);
}

void installTerminateHandler() {
    struct sigaction current {};
    if (::sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
        current.sa_handler != onTerminateSignal) {
        installHandler(SIGTERM, onTerminateSignal);
    }
}

// A forked child must not write its parent's lines a second time.
extern "C" void dropHeldInChild() {
    heldSize.store(0);
}

void startHolding() {
    holding = ::isatty(STDOUT_FILENO) == 1 ? Holding::No : Holding::Yes;
    if (holding == Holding::No) {
        return;
    }
    ::pthread_atfork(nullptr, nullptr, dropHeldInChild);
    // A folder copy's handler, which only cleans up before the default end, gives way to this
    // one, which cleans up too.
    installTerminateHandler();
}
} // namespace

void writeStdout(std::string_view text) {
    flushStdout();
    writeAll(STDOUT_FILENO, text.data(), text.size());
}

void writeStderr(std::string_view text) {
    flushStdout();
    writeAll(STDERR_FILENO, text.data(), text.size());
}

void writeStdoutLines(std::string_view lines) {
    if (holding == Holding::Undecided) {
        startHolding();
    }
    std::size_t size = heldSize.load();
    if (holding == Holding::No || size + lines.size() > HeldCapacity) {
        flushStdout();
        size = 0;
    }
    if (holding == Holding::No || lines.size() > HeldCapacity) {
        writeAll(STDOUT_FILENO, lines.data(), lines.size());
        return;
    }
    if (size == 0) {
        heldSinceMs = nowMs();
    }
    std::memcpy(held + size, lines.data(), lines.size());
    heldSize.store(size + lines.size());
    if (nowMs() - heldSinceMs >= HoldLimitMs) {
        flushStdout();
    }
}

void flushStdout() {
    const std::size_t size = heldSize.load();
    if (size == 0) {
        return;
    }
    writingHeld.store(true);
    writeAll(STDOUT_FILENO, held, size);
    heldSize.store(0);
    writingHeld.store(false);
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool stdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

std::string stdoutWriteError() {
    const int error = stdoutError.load();
    return error == 0 ? std::string() : std::string(::strerror(error));
}

void installStopHandler(std::atomic<bool>* flag) {
    stopFlag = flag;
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe[0] = stopPipe[1] = -1;
    }
    if (!isIgnored(SIGINT)) {
        installHandler(SIGINT, onStopSignal);
    }
    installTerminateHandler();
}

void setRunUnderWay(bool underWay) {
    runUnderWay.store(underWay);
}

void endIfTerminated() {
    if (terminationPending == 0) {
        return;
    }
    flushStdout();
    detail::removeFilesCopiedAhead();
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
}

void keepRunningOnClosedOutput() {
    ::signal(SIGPIPE, SIG_IGN);
}

int detail::stopSignalFd() {
    return stopPipe[0];
}

} // namespace platform
