/*
 * Starts a test program on POSIX with fork and execvp, giving it /dev/null as input and a pipe for
 * standard output, plus a second pipe for standard error when asked. It lets the test read lines
 * or all output, wait for the program, signal it or finish it. Output passes through buffer_:
 * readLine fills it and readAll and finish hand it over, so text read past a line end is kept.
 * reaped_ and status_ record a child already collected by waitExit, running or finish. No later
 * call then waits for that pid again, and the destructor kills only a child still unreaped.
 */
#include "support/childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0 so that poll after the deadline returns at once; a negative poll timeout would
    // block without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : ChildProcess(program, args, Options{}) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options) {
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    // O_CLOEXEC keeps these descriptors out of every exec; dup2 clears the flag on its copies, so
    // the child keeps only its standard descriptors, and pipes of other ChildProcess objects do
    // not leak into it.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 ||
        (options.captureStderr && ::pipe2(errPipe, O_CLOEXEC) != 0)) {
        // On failure pid_ and output_ stay -1, so reads give nullopt and the destructor has
        // nothing to kill.
        return;
    }
    // argv is built before fork, and its pointers point into argvText, which lives until execvp.
    std::vector<std::string> argvText{options.argv0.empty() ? program : options.argv0};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        int gone[2];
        if (options.outputReaderGone && ::pipe(gone) == 0) {
            ::close(gone[0]); // every write to it then fails with EPIPE
            ::dup2(gone[1], STDOUT_FILENO);
            ::close(gone[1]);
        }
        // mergeStderr wins over captureStderr; with neither, standard error stays the parent's.
        if (options.mergeStderr) {
            ::dup2(outPipe[1], STDERR_FILENO);
        } else if (options.captureStderr) {
            ::dup2(errPipe[1], STDERR_FILENO);
        }
        // Applied in the child only, so the test's own environment is unchanged; execvp passes the
        // changed environ on.
        for (const auto& [name, value] : options.env) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        // Groups are dropped and the group is set while still privileged, since after setuid the
        // process can no longer change them. Exit 126 tells this failure apart from the 127 of a
        // failed execvp.
        if (options.uid) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(*options.uid) != 0 ||
                ::setuid(*options.uid) != 0) {
                ::_exit(126);
            }
        }
        ::execvp(program.c_str(), argv.data()); // a bare name is looked up in PATH
        ::_exit(127);
    }
    ::close(outPipe[1]);
    // The parent's write end is closed first, so a read returns 0 once the child and anything it
    // passed the pipe to have closed it.
    output_ = outPipe[0];
    if (options.captureStderr) {
        ::close(errPipe[1]);
        errors_ = errPipe[0];
    }
}

// Killing and then waiting leaves no zombie behind for the test runner.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    for (const int fd : {output_, errors_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Lines already buffered are returned without polling.
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd readable{output_, POLLIN, 0};
        // On timeout the partial line stays in buffer_ for the next call.
        if (::poll(&readable, 1, remainingMs(deadline)) <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        // At end of output, text without a final newline stays in buffer_, where readAll or finish
        // returns it.
        if (n <= 0) {
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ChildProcess::readAll(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd readable{output_, POLLIN, 0};
        if (::poll(&readable, 1, remainingMs(deadline)) <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            // Hands over everything read so far, including what readLine left; on timeout it stays
            // in buffer_.
            return std::exchange(buffer_, {});
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// After a reap the cached status is returned at once, since the pid can no longer be waited for.
std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    if (reaped_) {
        return status_;
    }
    auto status = waitForChild(pid_, timeout);
    reaped_ = status.has_value();
    status_ = status.value_or(0);
    return status;
}

bool ChildProcess::running() {
    if (reaped_) {
        return false;
    }
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        reaped_ = true; // gone now; a later wait must not look for it again
        status_ = status;
    }
    // WNOHANG makes waitpid return 0 while the child runs; -1, for no such child, also gives
    // false.
    return done == 0;
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, number);
    }
}

ProcessResult ChildProcess::finish() {
    ProcessResult result;
    result.out = std::exchange(buffer_, {});
    pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
    // errors_ is -1 when standard error is not captured; poll ignores negative descriptors.
    int open = (output_ >= 0 ? 1 : 0) + (errors_ >= 0 ? 1 : 0);
    char chunk[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is counted too, so a closed pipe is read once more, returns 0 and is dropped
            // from the set.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
                if (n <= 0) {
                    fds[i].fd = -1; // closed with the object
                    --open;
                } else {
                    (i == 0 ? result.out : result.err).append(chunk, static_cast<std::size_t>(n));
                }
            }
        }
    }
    int status = status_;
    rusage usage{};
    // wait4 also reports resource use; when waitExit or running reaped the child already, status_
    // gives the exit code and peakKilobytes stays 0.
    if (!reaped_ && pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
        reaped_ = true;
        result.peakKilobytes = usage.ru_maxrss;
    }
    if (reaped_) {
        // For example, a child ended by signal 9 gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

std::optional<int> waitForChild(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return status;
        }
        // done < 0 means no such child of this process, and waiting longer cannot help.
        if (done < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        ::usleep(10000);
    }
}
