/*
 * Puts text on the clipboard. Under Wayland the work goes to copyToWaylandClipboard. Otherwise,
 * when DISPLAY is set, the holder program in the program folder is started detached with one end
 * of a socket pair. It is sent the whole text, and its one-line answer becomes the result: "OK" is
 * Done, "NODISPLAY" is NoDisplay, and any other answer, or silence, is Failed with that answer or
 * a fixed message in `detail`.
 */
#include "platform/clipboardholder.h"

#include "platform/environment.h"
#include "platform/posix/detached_posix.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/wayland_posix.h"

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

// How long the holder may take to connect and take the clipboard.
constexpr int HolderAnswerTimeoutMs = 10000;

// Loops until every byte is out, retrying after EINTR. MSG_NOSIGNAL turns a vanished peer into an
// error instead of SIGPIPE. False on any error or on a send of zero bytes.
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
        // The timeout restarts with each chunk, so a holder that answers in pieces may take longer
        // than HolderAnswerTimeoutMs in all.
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
        // Only the first line counts: "OK\nextra" gives "OK". A timeout or end of stream before
        // any newline returns the bytes read so far.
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
    if (waylandDisplayUsable()) {
        return copyToWaylandClipboard(text, detail);
    }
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
    const UniqueFd ours(pair[0]);
    UniqueFd theirs(pair[1]);
    // The holder reads the text and answers on its descriptor 3.
    if (!startDetached({program, {program}, -1, -1, theirs.get()}, detail)) {
        return ClipboardResult::Failed;
    }
    // Our copy of the holder's end must close, or a holder that exits would leave read waiting out
    // the timeout instead of seeing end of stream.
    theirs.reset();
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
