#include "platform/posix/detached_posix.h"

#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int ChannelFd = 3;

// A copy above the standard descriptors and the channel number, so that the child's dup2 calls
// never overwrite one it still needs. Invalid stays invalid.
UniqueFd lifted(int fd) {
    return UniqueFd(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10));
}

// Everything the child needs, prepared before the fork: it makes plain system calls only.
struct Prepared {
    std::vector<char*> argv;
    UniqueFd input, errors, channel, devNull;
    UniqueFd reportRead, reportWrite; // close-on-exec: the child's exec failure comes through it
};

bool prepare(const SessionProgram& start, Prepared& out, std::string& error) {
    if (start.program.empty() || start.arguments.empty()) {
        error = "nothing to start";
        return false;
    }
    for (const auto& argument : start.arguments) {
        out.argv.push_back(const_cast<char*>(argument.c_str()));
    }
    out.argv.push_back(nullptr);
    out.devNull = lifted(UniqueFd(::open("/dev/null", O_RDWR | O_CLOEXEC)).get());
    out.input = lifted(start.input);
    out.errors = lifted(start.errors);
    out.channel = lifted(start.channel);
    int report[2];
    if (!out.devNull.valid() || (start.input >= 0 && !out.input.valid()) ||
        (start.errors >= 0 && !out.errors.valid()) ||
        (start.channel >= 0 && !out.channel.valid()) || ::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    out.reportRead.reset(report[0]);
    out.reportWrite.reset(report[1]);
    return true;
}

// In the child after fork: only async-signal-safe calls.
[[noreturn]] void execPrepared(const SessionProgram& start, const Prepared& p) {
    // This program's handlers and blocked signals mean nothing there; an ignored SIGPIPE
    // neither.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &plain, nullptr);
    }
    const int devNull = p.devNull.get();
    ::dup2(p.input.valid() ? p.input.get() : devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(p.errors.valid() ? p.errors.get() : devNull, STDERR_FILENO);
    int firstClosed = ChannelFd;
    if (p.channel.valid()) {
        ::dup2(p.channel.get(), ChannelFd);
        firstClosed = ChannelFd + 1;
    }
    // Nothing else of ours stays open in it, such as a pipe someone reads our output from; the
    // report pipe is close-on-exec and so survives until the exec.
    ::syscall(SYS_close_range, firstClosed, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execv(start.program.c_str(), p.argv.data());
    const int failure = errno;
    [[maybe_unused]] const ssize_t n = ::write(p.reportWrite.get(), &failure, sizeof failure);
    ::_exit(127);
}

// Zero when the program was executed, else the errno of its failure.
int readStartError(int fd) {
    int failure = 0;
    ssize_t n;
    do {
        n = ::read(fd, &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof failure) ? failure : 0;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for our child, EINTR included; its status, or -1.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

} // namespace

bool startDetached(const SessionProgram& start, std::string& error) {
    Prepared p;
    if (!prepare(start, p, error)) {
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = std::strerror(errno);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t helper = ::fork();
        if (helper == 0) {
            execPrepared(start, p);
        }
        // The helper is adopted by the system (or its nearest reaper), never our zombie.
        ::_exit(helper < 0 ? 1 : 0);
    }
    p.reportWrite.reset();
    const int middleStatus = reap(middle);
    if (middleStatus < 0 || exitCodeOf(middleStatus) != 0) {
        error = "the helper could not be started";
        return false;
    }
    // The write end closes when the helper has executed the program, or after its failure.
    if (const int failure = readStartError(p.reportRead.get()); failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

std::optional<int> runInOwnSession(const SessionProgram& start, int timeoutMs, std::string& error) {
    Prepared p;
    if (!prepare(start, p, error)) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (child == 0) {
        ::setsid();
        execPrepared(start, p);
    }
    p.reportWrite.reset();
    if (const int failure = readStartError(p.reportRead.get()); failure != 0) {
        reap(child);
        error = std::strerror(failure);
        return std::nullopt;
    }
    const UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            ::kill(child, SIGKILL);
            reap(child);
            error = "it did not finish in time";
            return std::nullopt;
        }
        pollfd readable{ended.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            break;
        }
    }
    const int status = reap(child);
    if (status < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return exitCodeOf(status);
}

} // namespace platform
