#include "platform/documentopener.h"

#include "platform/win32/childprocess_win32.h"
#include "platform/win32/text_win32.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

// No opener program here: the shell opens every name itself (see openWithShell).
OpenerCommand openerCommand(const std::string& document) {
    return {{}, {document}};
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

bool shellOpensNames() {
    return true;
}

namespace {

// Max wins over Min; with neither the window is shown as usual.
int showStateOf(WindowState state) {
    switch (state) {
    case WindowState::Maximized:
        return SW_SHOWMAXIMIZED;
    case WindowState::Minimized:
        return SW_SHOWMINIMIZED;
    case WindowState::Default:
        break;
    }
    return SW_SHOW;
}

} // namespace

ChildProcess openWithShell(const ShellOpen& open) {
    const std::wstring file = detail::widen(open.target);
    const std::wstring parameters = detail::widen(open.parameters);
    const std::wstring folder = detail::widen(open.workingDir);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The process to wait for, when the shell starts one; a failure is the caller's to report,
    // never a box of the shell's own; the request is complete when the call returns.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = file.c_str(); // the default action: no verb
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = showStateOf(open.windowState);
    if (!::ShellExecuteExW(&info)) {
        return {};
    }
    return detail::ChildProcessMaker::fromHandle(info.hProcess);
}

} // namespace platform
