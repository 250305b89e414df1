#include "platform/documentopener.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

// A Run item's document opens through the shell with a process handle to wait for, which comes
// with starting programs on this system.
OpenerCommand openerCommand(const std::string&) {
    detail::notAvailableYet("Opening a document from a Run item");
}

std::string openerName() {
    return "The shell";
}

bool openWithDesktop(const std::string& document) {
    const std::wstring file = detail::widen(document);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Reports a failure to the caller instead of in a box of its own, and is done with the
    // request before returning, so the program may end right after.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

} // namespace platform
