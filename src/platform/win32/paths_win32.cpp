#include "platform/paths.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

char separator() {
    return '\\';
}

// A drive letter's colon ends a folder part too ("C:name" is "name" in C:'s current folder).
bool isSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

static bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// True when `path` is `folder` or lies below it; letter case ignored, either separator.
static bool isInside(std::wstring path, std::wstring folder) {
    for (std::wstring* text : {&path, &folder}) {
        for (wchar_t& c : *text) {
            c = c == L'/' ? L'\\' : c;
        }
        while (!text->empty() && text->back() == L'\\') {
            text->pop_back();
        }
    }
    if (folder.empty() || path.size() < folder.size()) {
        return false;
    }
    return sameIgnoringCase(std::wstring_view(path).substr(0, folder.size()), folder) &&
           (path.size() == folder.size() || path[folder.size()] == L'\\');
}

static std::wstring environmentFolder(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableW(name, buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

bool isSystemFolder(std::string_view path) {
    const std::wstring wide = detail::widen(path);
    for (const wchar_t* name :
         {L"SystemRoot", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"ProgramData"}) {
        if (isInside(wide, environmentFolder(name))) {
            return true;
        }
    }
    return false;
}

bool samePathText(std::string_view a, std::string_view b) {
    return sameIgnoringCase(detail::widen(a), detail::widen(b));
}

} // namespace platform
