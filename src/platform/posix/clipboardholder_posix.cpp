#include "platform/clipboardholder.h"

#include "platform/environment.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The descriptor on which the holder reads the text and answers, as it expects it.
constexpr int HolderChannelFd = 3;
// How long the holder may take to connect and take the clipboard.
constexpr int HolderAnswerTimeoutMs = 10000;

// Moves a descriptor above the standard ones and the channel number, so that the child's dup2
// calls never meet it.
UniqueFd lifted(int fd) {
    UniqueFd original(fd);
    return UniqueFd(::fcntl(original.get(), F_DUPFD_CLOEXEC, 10));
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeHolder(const char* program, int channel, int devNull) {
    sigset_t all;
    ::sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGQUIT}) {
        ::sigaction(signal, &plain, nullptr);
    }
    // Its own session: no terminal's Ctrl+C or hang-up reaches it, and it outlives us.
    ::setsid();
    const pid_t holder = ::fork();
    if (holder != 0) {
        ::_exit(holder < 0 ? 1 : 0); // the holder is adopted by the system, never our zombie
    }
    // Standard streams on /dev/null: whoever waits for our output is not held by the holder.
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::dup2(channel, HolderChannelFd);
    // Nothing else of ours stays open in it, such as a pipe someone reads our output from.
    ::close_range(HolderChannelFd + 1, ~0U, 0);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    ::_exit(127);
}

bool sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The holder's one-line answer; empty when it ended or kept silent.
std::string readAnswer(int fd) {
    std::string answer;
    char buffer[256];
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, HolderAnswerTimeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return answer;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return answer;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.find('\n') != std::string::npos) {
            return answer.substr(0, answer.find('\n'));
        }
    }
}

} // namespace

const char* clipboardHolderName() {
    return "tasklane-clipboard";
}

ClipboardResult putTextOnClipboard(const std::string& text, std::string& detail) {
    const auto display = environmentVariable("DISPLAY");
    if (!display || display->empty()) {
        return ClipboardResult::NoDisplay;
    }
    const std::string program = programFolder() + clipboardHolderName();
    if (::access(program.c_str(), X_OK) != 0) {
        detail = program;
        return ClipboardResult::HolderMissing;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        detail = std::strerror(errno);
        return ClipboardResult::Failed;
    }
    UniqueFd ours = lifted(pair[0]);
    UniqueFd theirs = lifted(pair[1]);
    UniqueFd devNull = lifted(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!ours.valid() || !theirs.valid() || !devNull.valid()) {
        detail = std::strerror(errno);
        return ClipboardResult::Failed;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        detail = std::strerror(errno);
        return ClipboardResult::Failed;
    }
    if (child == 0) {
        becomeHolder(program.c_str(), theirs.get(), devNull.get());
    }
    theirs.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The holder reads the whole text before it answers, so this cannot block on its answer.
    const bool sent = sendAll(ours.get(), text);
    ::shutdown(ours.get(), SHUT_WR);
    const std::string answer = sent ? readAnswer(ours.get()) : std::string();
    if (answer == "OK") {
        return ClipboardResult::Done;
    }
    if (answer == "NODISPLAY") {
        return ClipboardResult::NoDisplay;
    }
    detail = answer.empty() ? std::string("the clipboard holder did not answer") : answer;
    return ClipboardResult::Failed;
}

} // namespace platform
