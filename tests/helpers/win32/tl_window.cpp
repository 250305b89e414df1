// Started by the tests: shows one top-level window and runs until that window is closed, then
// exits with code 7 (a process that was killed instead ends with another code). With the
// argument "noicon" the window has no icon; with "tool" it is a tool window kept off the
// taskbar. It writes "ready" to its standard output once the window is shown.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

namespace {

constexpr int ClosedExitCode = 7;

LRESULT CALLBACK handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(ClosedExitCode);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool hasArgument(const wchar_t* wanted) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    bool found = false;
    for (int i = 1; i < count; ++i) {
        found = found || std::wcscmp(arguments[i], wanted) == 0;
    }
    ::LocalFree(arguments);
    return found;
}

} // namespace

int main() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const bool withIcon = !hasArgument(L"noicon");
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = handle;
    windowClass.hInstance = instance;
    windowClass.hIcon = withIcon ? ::LoadIconW(nullptr, IDI_APPLICATION) : nullptr;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"TasklaneTestWindow";
    if (::RegisterClassExW(&windowClass) == 0) {
        return 2;
    }
    const DWORD extendedStyle = hasArgument(L"tool") ? WS_EX_TOOLWINDOW : 0;
    const HWND window = ::CreateWindowExW(
        extendedStyle, L"TasklaneTestWindow", L"Tasklane test window", WS_OVERLAPPEDWINDOW,
        CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 3;
    }
    if (withIcon) {
        // Also as the window's own: Wine answers another process's question for a class icon
        // with none.
        for (const WPARAM size : {ICON_SMALL, ICON_BIG}) {
            ::SendMessageW(window, WM_SETICON, size,
                           reinterpret_cast<LPARAM>(::LoadIconW(nullptr, IDI_APPLICATION)));
        }
    }
    ::ShowWindow(window, SW_SHOWDEFAULT); // as the starter asked, if it did
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
