/*
 * Finds the program's own location and the user's folders, and tells whether the machine is 64-bit
 * and whether a display is reachable. Answers come from environment variables first, then the
 * password database or fixed paths. The folder lookups build on one another: the data and
 * autostart folders derive from the configuration folder or home, and the desktop folder reads
 * user-dirs.dirs inside the configuration folder before falling back to home.
 */
#include "platform/environment.h"

#include "platform/files.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string programFile() {
    std::string buffer(4096, '\0');
    // readlink writes no terminating null, so the buffer is cut to the n bytes it wrote; a failure
    // gives an empty name.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

std::string programFolder() {
    const std::string file = programFile();
    // "/opt/app/bin/tool" gives "/opt/app/bin/" with the slash kept; with no slash, npos + 1 wraps
    // to 0 and the result is empty.
    return file.empty() ? std::string("./") : file.substr(0, file.find_last_of('/') + 1);
}

static std::string homeFolder() {
    // An empty HOME counts as unset; then the password entry is tried, and "/" is the last resort.
    if (auto home = environmentVariable("HOME"); home && !home->empty()) {
        return *home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

std::string userConfigFolder() {
    if (auto dir = environmentVariable("XDG_CONFIG_HOME");
        dir && !dir->empty() && (*dir)[0] == '/') {
        return *dir;
    }
    return homeFolder() + "/.config";
}

std::string userDataFolder() {
    // A relative value is invalid and ignored, as for the configuration folder.
    if (auto dir = environmentVariable("XDG_DATA_HOME"); dir && !dir->empty() && (*dir)[0] == '/') {
        return *dir;
    }
    return homeFolder() + "/.local/share";
}

// Reads XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs.
static std::optional<std::string> desktopFromUserDirs() {
    std::string text;
    if (readWholeFile(userConfigFolder() + "/user-dirs.dirs", text)) {
        return std::nullopt;
    }
    const std::string key = "XDG_DESKTOP_DIR=\"";
    std::size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string::npos) {
        // Only a key at the start of a line counts, so a line like "# XDG_DESKTOP_DIR=..." is
        // skipped.
        if (pos == 0 || text[pos - 1] == '\n') {
            const auto start = pos + key.size();
            const auto end = text.find('"', start);
            if (end == std::string::npos) {
                return std::nullopt;
            }
            std::string value = text.substr(start, end - start);
            // "$HOME/Desktop" becomes the home folder plus "/Desktop"; 5 is the length of "$HOME".
            if (value.rfind("$HOME", 0) == 0) {
                value = homeFolder() + value.substr(5);
            }
            return value;
        }
        pos += key.size();
    }
    return std::nullopt;
}

std::string desktopFolder() {
    if (auto dir = desktopFromUserDirs(); dir && !dir->empty()) {
        return *dir;
    }
    return homeFolder() + "/Desktop";
}

std::string autostartFolder() {
    return userConfigFolder() + "/autostart";
}

std::string programFilesFolder() {
    return "/opt/";
}

bool is64BitMachine() {
    utsname u{};
    if (::uname(&u) != 0) {
        // When uname fails, the pointer width of this build decides.
        return sizeof(void*) == 8;
    }
    const std::string machine = u.machine;
    // x86_64 and aarch64 contain "64"; s390x does not, so it is named alone.
    return machine.find("64") != std::string::npos || machine == "s390x";
}

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (auto value = environmentVariable(name); value && !value->empty()) {
            return true;
        }
    }
    return false;
}

} // namespace platform
