#include "platform/posix/wayland_posix.h"

#include "platform/environment.h"
#include "platform/posix/detached_posix.h"
#include "platform/posix/unique_fd.h"
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// wl-copy answers once the compositor has the offer; a compositor that does not answer must
// not hold the run for long.
constexpr int CopierTimeoutMs = 10000;

// The socket WAYLAND_DISPLAY stands for: a path, or a name in XDG_RUNTIME_DIR.
std::string waylandSocketPath() {
    const std::string name = environmentVariable("WAYLAND_DISPLAY").value_or("");
    if (name.empty() || name.front() == '/') {
        return name;
    }
    const std::string runtime = environmentVariable("XDG_RUNTIME_DIR").value_or("");
    return runtime.empty() ? std::string() : runtime + "/" + name;
}

// The text in an anonymous file, read from its start.
UniqueFd textFile(const std::string& text) {
    UniqueFd file(::memfd_create("tasklane-clipboard-text", MFD_CLOEXEC));
    std::size_t written = 0;
    while (file.valid() && written < text.size()) {
        const ssize_t n = ::write(file.get(), text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return UniqueFd();
        }
        written += static_cast<std::size_t>(n);
    }
    if (file.valid() && ::lseek(file.get(), 0, SEEK_SET) != 0) {
        return UniqueFd();
    }
    return file;
}

// What the program wrote to the anonymous file, as one line.
std::string firstLine(int fd) {
    char buffer[512];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    std::string line = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    line = line.substr(0, line.find('\n'));
    return line;
}

} // namespace

bool waylandDisplayUsable() {
    const std::string path = waylandSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.valid() && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                                       sizeof address) == 0;
}

ClipboardResult copyToWaylandClipboard(const std::string& text, std::string& detail) {
    const std::string copier = findProgram("wl-copy");
    if (copier.empty()) {
        detail = "wl-copy is missing, install the wl-clipboard package";
        return ClipboardResult::ToolMissing;
    }
    // The text goes in on standard input, never as an argument: no size limit, not shown in
    // the process list, never read as an option. The type is fixed: the text is plain text,
    // whatever it looks like.
    const UniqueFd input = textFile(text);
    const UniqueFd errors(::memfd_create("tasklane-clipboard-errors", MFD_CLOEXEC));
    if (!input.valid() || !errors.valid()) {
        detail = std::strerror(errno);
        return ClipboardResult::Failed;
    }
    // wl-copy leaves a process of its own behind to serve the text, and ends itself once the
    // compositor has it.
    const auto exitCode = runInOwnSession(
        {copier, {"wl-copy", "--type", "text/plain;charset=utf-8"}, input.get(), errors.get()},
        CopierTimeoutMs, detail);
    if (!exitCode) {
        detail = "wl-copy: " + detail;
        return ClipboardResult::Failed;
    }
    if (*exitCode != 0) {
        const std::string message = firstLine(errors.get());
        detail =
            "wl-copy: " + (message.empty() ? "exit code " + std::to_string(*exitCode) : message);
        return ClipboardResult::Failed;
    }
    return ClipboardResult::Done;
}

} // namespace platform
