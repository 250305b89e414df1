/*
 * Finds the shipped help pages: the folder beside the program is tried first, then the
 * installation's share folder resolved from InstalledHelpFolder, and a topic becomes a page file
 * in whichever folder was found. Every lookup starts from ProgramDir, so it must be set first; an
 * empty ProgramDir gives no folder and no page.
 */
#include "shell/helppages.h"

#include "common/data.h"
#include "common/utilities.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/shippedfiles.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view BesideProgram = "help";
constexpr std::string_view ContentsPage = "index.html";
constexpr std::string_view PageExtension = ".htm";

bool endsWith(std::string_view text, std::string_view end) {
    // Case-sensitive: "Backup.HTM" does not count as ending in ".htm".
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The share folder of an installation, named without "..", as --help shows it; empty when it
// does not exist.
std::string installedHelpFolder() {
    const std::string_view place = InstalledHelpFolder;
    // A leading separator marks an absolute location; otherwise it is taken relative to
    // ProgramDir, which already ends with a separator.
    const std::string path =
        platform::isSeparator(place.front()) ? std::string(place) : ProgramDir + std::string(place);
    const std::string resolved = platform::resolvedPath(path);
    // Empty stays empty so callers can test it; otherwise a separator is added so page names can
    // be appended directly.
    return resolved.empty() ? resolved : AddBackslash(resolved);
}

} // namespace

std::string HelpFolder() {
    if (ProgramDir.empty()) {
        return {};
    }
    const std::string beside = ProgramDir + std::string(BesideProgram) + platform::separator();
    if (platform::isDirectory(beside)) {
        return beside;
    }
    const std::string installed = installedHelpFolder();
    return platform::isDirectory(installed) ? installed : std::string();
}

bool RunsFromInstallation() {
    return !ProgramDir.empty() && platform::isDirectory(installedHelpFolder());
}

std::string HelpPagePath(const std::string& topic) {
    // Any separator makes the topic a path rather than a page name, so a topic can only name a
    // file directly inside the help folder.
    if (std::any_of(topic.begin(), topic.end(), platform::isSeparator)) {
        return {};
    }
    // Example: "" gives "index.html", "backup" gives "backup.htm", and "backup.htm" stays as it
    // is.
    std::string page = topic.empty() ? std::string(ContentsPage) : topic;
    if (!topic.empty() && !endsWith(topic, PageExtension)) {
        page += PageExtension;
    }
    const std::string folder = HelpFolder();
    if (folder.empty()) {
        return {};
    }
    const std::string path = folder + page;
    // Empty also when the folder exists but the page file does not.
    return platform::isExistingFile(path) ? path : std::string();
}
