#include "platform/paths.h"

#include "platform/files.h"
#include "platform/win32/text_win32.h"

#include <windows.h>

#include <algorithm>

namespace platform {

using detail::narrow;
using detail::widen;

char separator() {
    return '\\';
}

// A drive letter's colon ends a folder part too ("C:name" is "name" in C:'s current folder).
bool isSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

bool isFolderSeparator(char c) {
    return c == '\\' || c == '/';
}

static bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool startsWithDrive(std::string_view path) {
    return path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':';
}

// The end of the name that starts at `from`: the next folder separator or the end of the text.
static std::size_t endOfName(std::string_view path, std::size_t from) {
    const auto end = std::find_if(path.begin() + static_cast<std::ptrdiff_t>(from), path.end(),
                                  isFolderSeparator);
    return static_cast<std::size_t>(end - path.begin());
}

// "\\?\", "\\.\" and "\??\": the path after them goes to the system as it is written.
static std::size_t devicePrefixLength(std::string_view path) {
    const bool prefixed = path.size() >= 4 && isFolderSeparator(path[0]) &&
                          isFolderSeparator(path[3]) &&
                          ((isFolderSeparator(path[1]) && (path[2] == '?' || path[2] == '.')) ||
                           (path[1] == '?' && path[2] == '?'));
    return prefixed ? 4 : 0;
}

static bool isUncWord(std::string_view text) {
    return text.size() >= 4 && (text[0] == 'U' || text[0] == 'u') &&
           (text[1] == 'N' || text[1] == 'n') && (text[2] == 'C' || text[2] == 'c') &&
           isFolderSeparator(text[3]);
}

// "server\share" at the start of `rest`, without the separator after the share.
static std::size_t shareRootLength(std::string_view rest) {
    const std::size_t server = endOfName(rest, 0);
    return server == rest.size() ? server : endOfName(rest, server + 1);
}

std::size_t rootLength(std::string_view path) {
    if (const std::size_t prefix = devicePrefixLength(path)) {
        const std::string_view rest = path.substr(prefix);
        if (isUncWord(rest)) {
            return prefix + 4 + shareRootLength(rest.substr(4));
        }
        // A drive ("C:\") or a volume ("Volume{...}\") keeps its separator.
        const std::size_t name = endOfName(rest, 0);
        return prefix + std::min(name + 1, rest.size());
    }
    if (path.size() >= 2 && isFolderSeparator(path[0]) && isFolderSeparator(path[1])) {
        return 2 + shareRootLength(path.substr(2));
    }
    if (startsWithDrive(path)) {
        return path.size() > 2 && isFolderSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && isFolderSeparator(path[0]) ? 1 : 0;
}

// The usual spelling of a long-path or device path: "\\?\C:\x" is "C:\x", "\\?\UNC\s\x" is
// "\\s\x".
static std::string withoutDevicePrefix(std::string_view path) {
    const std::size_t prefix = devicePrefixLength(path);
    const std::string_view rest = path.substr(prefix);
    if (prefix != 0 && isUncWord(rest)) {
        return "\\\\" + std::string(rest.substr(4));
    }
    return std::string(rest);
}

// A root as written: a root followed by nothing but separators. "C:" alone is not one: it is
// the current folder of drive C.
static bool isRootText(std::string_view text) {
    const std::string path = withoutDevicePrefix(text);
    const std::size_t root = rootLength(path);
    if (root == 0 || (root == 2 && startsWithDrive(path))) {
        return false;
    }
    return std::all_of(path.begin() + static_cast<std::ptrdiff_t>(root), path.end(),
                       isFolderSeparator);
}

// The absolute form of the path as the system completes it: "." and ".." taken out, "/" turned
// into "\", a drive-relative or rooted path completed from the current folders.
static std::string fullPath(std::string_view path) {
    const std::wstring wide = widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            return {};
        }
        if (n < full.size()) {
            full.resize(n);
            return narrow(full);
        }
        full.resize(n);
    }
}

// Written as a root, completed to one ("\", "C:\Windows\..", "c:/.") or leading to one through a
// link or junction.
bool isRootFolder(std::string_view path) {
    const std::string_view named = path.empty() ? std::string_view(".") : path;
    if (isRootText(named) || isRootText(fullPath(named))) {
        return true;
    }
    const std::string resolved = resolvedPath(std::string(named));
    return !resolved.empty() && isRootText(resolved);
}

static bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A folder's text as compared: the usual spelling, "\" only, no separator after it but a root's.
static std::wstring comparableFolder(std::string_view text) {
    std::string path = withoutDevicePrefix(text);
    std::replace(path.begin(), path.end(), '/', '\\');
    while (path.size() > rootLength(path) && path.back() == '\\') {
        path.pop_back();
    }
    return widen(path);
}

bool isInsideFolder(std::string_view path, std::string_view folder) {
    const std::wstring inner = comparableFolder(path);
    const std::wstring outer = comparableFolder(folder);
    if (outer.empty() || inner.size() < outer.size()) {
        return false;
    }
    return sameIgnoringCase(std::wstring_view(inner).substr(0, outer.size()), outer) &&
           (inner.size() == outer.size() || outer.back() == L'\\' || inner[outer.size()] == L'\\');
}

static bool isStrayByte(std::string_view character) {
    return character.size() == 1 && static_cast<unsigned char>(character[0]) >= 0x80;
}

static char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// As the file system compares names. A byte that is no UTF-8 is only ever itself: converted, any
// two such bytes would be the same stand-in character.
bool sameNameCharacter(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (a.empty() || b.empty() || isStrayByte(a) || isStrayByte(b)) {
        return false;
    }
    if (a.size() == 1 && b.size() == 1) {
        return asciiUpper(a[0]) == asciiUpper(b[0]);
    }
    return sameIgnoringCase(widen(a), widen(b));
}

static std::string environmentFolder(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? narrow(std::wstring_view(buffer, n)) : std::string();
}

bool isSystemFolder(std::string_view path) {
    for (const wchar_t* name :
         {L"SystemRoot", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData"}) {
        const std::string folder = environmentFolder(name);
        if (!folder.empty() && isInsideFolder(path, folder)) {
            return true;
        }
    }
    return false;
}

bool samePathText(std::string_view a, std::string_view b) {
    return sameIgnoringCase(widen(a), widen(b));
}

} // namespace platform
