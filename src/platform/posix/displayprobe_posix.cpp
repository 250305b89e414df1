#include "platform/displayprobe.h"

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/xlib_posix.h"

#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform {

namespace {

bool isSet(const char* name) {
    const auto value = environmentVariable(name);
    return value && !value->empty();
}

// The compositor that started this process may hand it a connected socket by number.
bool handedOverSocketIsOpen(const std::string& text) {
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    return error == std::errc() && end == text.data() + text.size() && fd >= 0 &&
           ::fcntl(fd, F_GETFD) != -1;
}

// The socket path the Wayland client library would connect to; empty when it has none.
std::string waylandSocketPath() {
    const std::string name = environmentVariable("WAYLAND_DISPLAY").value_or("wayland-0");
    if (name.starts_with('/')) {
        return name;
    }
    const auto runtime = environmentVariable("XDG_RUNTIME_DIR");
    if (!runtime || runtime->empty()) {
        return {};
    }
    return *runtime + "/" + name;
}

} // namespace

bool waylandDisplayAnswers() {
    if (const auto handedOver = environmentVariable("WAYLAND_SOCKET")) {
        return handedOverSocketIsOpen(*handedOver);
    }
    const std::string path = waylandSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.valid() && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address),
                                       sizeof address) == 0;
}

bool xDisplayAnswers() {
    static const bool answers = [] {
        const x11::Xlib* xlib = x11::xlib();
        Display* display = xlib != nullptr ? xlib->XOpenDisplay(nullptr) : nullptr;
        if (display == nullptr) {
            return false;
        }
        xlib->XCloseDisplay(display);
        return true;
    }();
    return answers;
}

// The order Qt itself follows when it chooses the platform on Linux.
std::vector<std::string> defaultToolkitPlatforms() {
    std::vector<std::string> platforms;
    // Set counts, even to an empty text, as it does for Qt.
    if (environmentVariable("WAYLAND_DISPLAY").has_value() ||
        environmentVariable("XDG_SESSION_TYPE") == "wayland") {
        platforms.emplace_back("wayland");
    }
    platforms.emplace_back("xcb");
    return platforms;
}

bool toolkitPlatformDisplayAnswers(const std::string& name) {
    if (name == "xcb") {
        return xDisplayAnswers();
    }
    if (name.starts_with("wayland")) {
        return waylandDisplayAnswers();
    }
    return true;
}

// The toolkit ends the program when the X display it is told to use does not answer.
bool namedDisplayAnswers() {
    const bool onlyX11 = !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM");
    return !onlyX11 || xDisplayAnswers();
}

} // namespace platform
