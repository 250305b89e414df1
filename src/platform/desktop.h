#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Names one top-level window; wide enough for any system's window handle (a pointer on
// Windows, a 29-bit id on X11). 0 is no window.
using WindowHandle = std::uintptr_t;

// One top-level window of the desktop.
struct DesktopWindow {
    WindowHandle handle = 0;
    std::uint32_t processId = 0; // 0 when the window does not say
    bool visible = false;        // shown on screen, or minimised (still the user's window)
    bool enabled = false;        // accepts input
    bool minimized = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0; // screen coordinates, all 0 if unknown
};

// What decides whether a window may be asked to close and how it counts as a main window.
struct WindowTraits {
    bool acceptsCloseRequest = false; // the program asked to be told when the user closes it
    bool mainKind = false;            // an ordinary application window or dialog on the taskbar
    bool captioned = false;           // a titled normal window or dialog, even one off the taskbar
};

// A connection to the desktop's display; closed when it goes out of scope. Not open when there is
// no display. Errors the display reports about windows that vanish while we look never end
// the program; they only make the call concerned fail.
class DesktopSession {
  public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool isOpen() const;
    // True when a window manager runs on the display.
    bool windowManagerRunning() const;
    // Every top-level window, top of the stacking order first.
    std::vector<DesktopWindow> topLevelWindows() const;
    WindowTraits traits(WindowHandle handle) const;
    // Asks the window to close as the user's close button would; never destroys it. True when
    // the request was delivered.
    bool requestClose(WindowHandle handle) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
