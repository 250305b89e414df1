#pragma once
// What the program's X11 parts read from the server: window properties, the window tree and the
// window manager's presence. Shared by the desktop session of the core, the window-state watcher
// (a program of its own) and the tests that look at windows. Every call tolerates a window that
// has just gone: it then reads as empty.
#include <X11/Xlib.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform::x11 {

// The 32-bit items of a window property of the given type (AnyPropertyType: any), up to 4096;
// empty when the window lacks it or holds it in another type or format.
std::vector<long> longProperty(Display* display, Window window, Atom name, Atom type);
// The bytes of an 8-bit window property, as longProperty.
std::string textProperty(Display* display, Window window, Atom name, Atom type);
// True when the window has one of the properties, whatever their values.
bool hasAnyProperty(Display* display, Window window, std::initializer_list<Atom> names);

std::vector<Window> childWindows(Display* display, Window window);
Window parentWindow(Display* display, Window window);

// The window manager announces itself on a window of its own that points at itself.
bool windowManagerRunning(Display* display, Window root, Atom supportingWmCheck);

// A window manager wraps each program window in a frame of its own; the program's window is the
// one inside, up to `depth` levels below, that carries WM_STATE or _NET_WM_PID.
Window clientInside(Display* display, Window window, int depth, Atom wmState, Atom netWmPid);

// The standard window types a window names in _NET_WM_WINDOW_TYPE.
enum class WindowType {
    Normal,
    Dialog,
    Utility,
    Toolbar,
    Desktop,
    Dock,
    Menu,
    Splash,
    DropdownMenu,
    PopupMenu,
    Tooltip,
    Notification,
    Combo,
    Dnd,
    Count
};

struct WindowTypes {
    bool declared = false;         // the window names types at all
    std::vector<WindowType> known; // the standard ones among them, in the window's order
};

// Reads window types; the type names are asked of the server once.
class WindowTypeReader {
  public:
    explicit WindowTypeReader(Display* display);
    WindowTypes typesOf(Window window) const;

  private:
    Display* display_;
    Atom property_ = None;
    std::array<Atom, static_cast<std::size_t>(WindowType::Count)> atoms_{};
};

} // namespace platform::x11
