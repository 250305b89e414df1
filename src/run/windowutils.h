#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/desktop.h"

// One top-level window.
struct TWindowObject {
    platform::WindowHandle Handle = 0;
    std::uint32_t ProcessID = 0;
    bool IsVisible = false;
    bool IsEnabled = false;
    bool IsMinimized = false;
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // all 0 when unknown
};

// Every top-level window of the desktop, top of the stacking order first, taken when the list
// is built. Empty when there is no display.
class TWindowList {
  public:
    TWindowList();
    ~TWindowList();
    TWindowList(const TWindowList&) = delete;
    TWindowList& operator=(const TWindowList&) = delete;

    // A copy of record Index; an empty record when Index is out of range.
    TWindowObject GetWindow(int Index) const;
    int Count() const { return Count_; }

    bool HasDisplay() const;
    // The display the list was taken from, for questions about its windows.
    const platform::DesktopSession& Session() const { return *session_; }

  private:
    std::unique_ptr<platform::DesktopSession> session_;
    std::vector<TWindowObject> Items;
    int Count_ = 0;
};

struct TMainWindowInfo {
    platform::WindowHandle Handle = 0;
    bool Found = false;
};

// The window of the process that a close request should go to: its first visible main window
// that accepts the request, else the first titled normal window or dialog that does (one kept
// off the taskbar). Utility, toolbar and other helper windows are never chosen.
TMainWindowInfo FindMainWindow(std::uint32_t ProcessID, const TWindowList* WindowList = nullptr);
