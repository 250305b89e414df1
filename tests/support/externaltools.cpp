/*
 * Looks up the system programs that tests start. A name is first checked against a fixed table of
 * program and package pairs, built once in a function-local static. Only then are folders searched
 * for an executable file of that name. The one-argument toolPath searches the folders of PATH
 * followed by fixed system folders, while the two-argument form searches only the caller's
 * folders. A name missing from the table, or found in no folder, throws MissingTool with a
 * one-line message that says what to add or install.
 */
#include "support/externaltools.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// A linear scan by exact name. It returns a pointer into the static table, which lives until the
// program ends, or null when the name is not listed.
const ExternalTool* findInTable(std::string_view program) {
    for (const ExternalTool& tool : externalTools()) {
        if (tool.program == program) {
            return &tool;
        }
    }
    return nullptr;
}

// The folders of PATH, then the system's own program folders (CI may run with a short PATH).
std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        // The last piece has no colon, so find gives npos and substr(0, npos) takes the rest. For
        // example, PATH "/a::/b:" yields "/a" and "/b", and an unset PATH yields no PATH folders.
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    // These come after the PATH folders, so a PATH folder wins. A folder may then appear twice,
    // which only repeats one check.
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        folders.emplace_back(folder);
    }
    return folders;
}

} // namespace

const std::vector<ExternalTool>& externalTools() {
    static const std::vector<ExternalTool> tools = {
        {"Xvfb", "xvfb"},
        {"openbox", "openbox"},
        {"xdotool", "xdotool"},
        {"xwininfo", "x11-utils"},
        {"xprop", "x11-utils"},
        {"import", "imagemagick"},
        {"xclip", "xclip"},
        {"sway", "sway"},
        {"wl-paste", "wl-clipboard"},
        {"xdg-mime", "xdg-utils"},
        {"xdg-open", "xdg-utils"},
        {"mimetype", "libfile-mimeinfo-perl"},
        {"update-mime-database", "shared-mime-info"},
        {"update-desktop-database", "desktop-file-utils"},
        {"desktop-file-validate", "desktop-file-utils"},
        {"gio", "libglib2.0-bin"},
        {"dex", "dex"},
        {"setpriv", "util-linux"},
        {"dpkg", "dpkg"},
        {"dpkg-deb", "dpkg"},
        {"lintian", "lintian"},
        {"appstreamcli", "appstream"},
        {"man", "man-db"},
        {"dbus-daemon", "dbus-daemon"},
    };
    return tools;
}

std::string toolPath(std::string_view program) {
    return toolPath(program, searchFolders());
}

std::string toolPath(std::string_view program, const std::vector<std::string>& folders) {
    // The table is checked before any folder, so a program not in the table fails even when it is
    // installed.
    const ExternalTool* tool = findInTable(program);
    if (tool == nullptr) {
        throw MissingTool(std::string(program) +
                          " is not in the table of tests/support/externaltools.cpp: add it with "
                          "its package, and the package to scripts/packages/test.txt");
    }
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + std::string(program);
        // The first folder in order that holds a file executable by the caller decides the result.
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    throw MissingTool(std::string(program) + " is missing: install the Debian package " +
                      std::string(tool->package) + " (scripts/setup.sh installs it)");
}
