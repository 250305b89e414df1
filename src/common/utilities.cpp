#include "common/utilities.h"

#include "common/data.h"
#include "common/eventpump.h"
#include "common/textlines.h"
#include "platform/platform.h"
#include "platform/systemerror.h"

namespace {

std::string makeDirErrorText(const std::string& folder, const std::error_code& error) {
    if (folder.empty()) {
        return "Unable to create directory"; // a target with no folder part
    }
    return "Unable to create directory " + folder + ": " + platform::errorText(error);
}

} // namespace

MakeDirError::MakeDirError(const std::string& folder, std::error_code error)
    : std::runtime_error(makeDirErrorText(folder, error)), error_(error) {}

void AppendLineToFile(const std::string& fileName, const std::string& line) {
    if (!platform::isExistingFile(fileName)) {
        return;
    }
    std::string text;
    if (platform::readWholeFile(fileName, text)) {
        return;
    }
    auto lines = splitLines(text);
    lines.push_back(line); // a line holding CR LF pairs becomes several lines in the file
    platform::replaceFileAtomically(fileName, joinLinesCrLf(lines));
}

namespace {

// The path without its trailing separators; a root keeps its own ("/", "C:\").
std::string withoutTrailingSeparators(std::string folder) {
    while (folder.size() > platform::rootLength(folder) &&
           platform::isFolderSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

// "." and ".." name a folder that exists once the one above does: creating them makes nothing.
bool namesNoNewFolder(const std::string& folder) {
    const std::string name = platform::filePart(folder);
    return name == "." || name == "..";
}

} // namespace

std::vector<std::string> MissingFolders(const std::string& path,
                                        const std::function<bool(const std::string&)>& isFolder) {
    std::vector<std::string> missing;
    std::string folder = withoutTrailingSeparators(path);
    // Nothing to create for an empty name or a root ("/", "C:\", "\\server\share"): no
    // system makes one as a folder.
    while (!folder.empty() && folder.size() > platform::rootLength(folder) && !isFolder(folder)) {
        if (!namesNoNewFolder(folder)) {
            missing.push_back(folder);
        }
        const std::string above = withoutTrailingSeparators(platform::folderPart(folder));
        if (above == folder) {
            break; // the root folder, written as a run of separators
        }
        folder = above;
    }
    return {missing.rbegin(), missing.rend()};
}

std::vector<std::string> MissingFolders(const std::string& path) {
    return MissingFolders(path,
                          [](const std::string& folder) { return platform::isDirectory(folder); });
}

void MakeDirTree(const std::string& path) {
    for (const std::string& folder : MissingFolders(path)) {
        const std::error_code error = platform::makeDirectory(folder);
        if (error && !(error == std::errc::file_exists && platform::isDirectory(folder))) {
            throw MakeDirError(folder, error);
        }
    }
}

namespace {
TRect headlessWorkArea() {
    return TRect{0, 0, 1024, 768};
}
TRect (*workAreaSource)() = headlessWorkArea;
} // namespace

TRect GetWorkArea() {
    return workAreaSource();
}

void SetWorkAreaSource(TRect (*source)()) {
    workAreaSource = source != nullptr ? source : headlessWorkArea;
}

std::string AddBackslash(const std::string& text) {
    if (text.empty() || platform::isFolderSeparator(text.back())) {
        return text;
    }
    return text + platform::separator();
}

std::string RemoveBackslash(const std::string& text) {
    // A root keeps its separator: without it "/" would name the current folder and "C:\" the
    // current folder of drive C.
    if (text.size() > platform::rootLength(text) && platform::isFolderSeparator(text.back())) {
        return text.substr(0, text.size() - 1);
    }
    return text;
}

std::string CutLeft(const std::string& text, std::size_t n) {
    return n >= text.size() ? std::string() : text.substr(n);
}

std::string CutRight(const std::string& text, std::size_t n) {
    return n >= text.size() ? std::string() : text.substr(0, text.size() - n);
}

void WaitWithMessages(std::uint32_t ms) {
    const std::uint32_t start = platform::tickCount();
    for (;;) {
        if (StopRequested) {
            return;
        }
        platform::sleepMs(10);
        if (Pump != nullptr) {
            Pump->processPendingEvents();
        }
        if (static_cast<std::uint32_t>(platform::tickCount() - start) > ms) {
            return;
        }
    }
}
