#include "platform/desktop.h"

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace platform {

namespace {

// How long a window may take to answer before it counts as hung (and as having no icon).
constexpr UINT AnswerMs = 10;

HWND windowOf(WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}

BOOL CALLBACK addWindow(HWND window, LPARAM list) {
    DesktopWindow item;
    item.handle = reinterpret_cast<WindowHandle>(window);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    item.processId = processId;
    item.visible = ::IsWindowVisible(window) != FALSE;
    item.enabled = ::IsWindowEnabled(window) != FALSE;
    item.minimized = ::IsIconic(window) != FALSE;
    RECT rect{};
    if (::GetWindowRect(window, &rect)) {
        item.left = rect.left;
        item.top = rect.top;
        item.right = rect.right;
        item.bottom = rect.bottom;
    }
    reinterpret_cast<std::vector<DesktopWindow>*>(list)->push_back(item);
    return TRUE; // every window, to the last
}

// The window's own icon when it answers in time, else its class's.
bool hasIcon(HWND window) {
    DWORD_PTR icon = 0;
    if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, AnswerMs, nullptr)) {
        for (const WPARAM which : {ICON_SMALL, ICON_BIG}) {
            if (icon == 0) {
                ::SendMessageTimeoutW(window, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, AnswerMs,
                                      &icon);
            }
        }
    }
    return icon != 0 || ::GetClassLongPtrW(window, GCLP_HICONSM) != 0 ||
           ::GetClassLongPtrW(window, GCLP_HICON) != 0;
}

bool onTaskbar(LONG_PTR extendedStyle) {
    return (extendedStyle & WS_EX_TOOLWINDOW) == 0 || (extendedStyle & WS_EX_APPWINDOW) != 0;
}

bool captioned(LONG_PTR style, LONG_PTR extendedStyle) {
    const bool sizeBoxes = (style & WS_MAXIMIZEBOX) != 0 && (style & WS_MINIMIZEBOX) != 0;
    return (sizeBoxes && (style & WS_CAPTION) != 0) ||
           (extendedStyle & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW)) != 0;
}

} // namespace

// The desktop of this session is always there, and its shell manages the windows.
struct DesktopSession::State {};

DesktopSession::DesktopSession() = default;
DesktopSession::~DesktopSession() = default;

bool DesktopSession::isOpen() const {
    return true;
}

bool DesktopSession::windowManagerRunning() const {
    return true;
}

std::vector<DesktopWindow> DesktopSession::topLevelWindows() const {
    std::vector<DesktopWindow> windows;
    ::EnumWindows(addWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// A window may be asked to close when it has an icon: windows without one are the program's
// helpers, not what its user sees.
WindowTraits DesktopSession::traits(WindowHandle handle) const {
    const HWND window = windowOf(handle);
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR extendedStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    WindowTraits traits;
    traits.acceptsCloseRequest = hasIcon(window);
    traits.mainKind = onTaskbar(extendedStyle);
    traits.captioned = captioned(style, extendedStyle);
    return traits;
}

// Posted, not sent: a program that asks its user a question while closing never holds up the
// batch.
bool DesktopSession::requestClose(WindowHandle handle) const {
    return ::PostMessageW(windowOf(handle), WM_CLOSE, 0, 0) != FALSE;
}

} // namespace platform
