/*
 * Finds a window by its title on the display DISPLAY names and reads back what the window manager
 * and the server record for it. lookAtWindow opens its own connection and installs QuietErrors for
 * the whole call. It then walks the window tree through find and titled. It reads the
 * window-manager properties through longs, and the geometry through XGetWindowAttributes and
 * XTranslateCoordinates.
 */
#include "process/xwindowlook.h"

#include "platform/posix/x11query_posix.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace {

// Lets DisplayPtr close the connection on every return path of lookAtWindow.
struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// Windows come and go while the tree is walked (a frame the window manager just removed), and
// Xlib's default answer to the error that follows is to end the whole test program. A failed
// request here just means "no such window".
class QuietErrors {
  public:
    // XSetErrorHandler returns the handler it replaces, which is kept here and restored by the
    // destructor; the capture-less lambda converts to the plain function pointer Xlib takes.
    QuietErrors() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~QuietErrors() { XSetErrorHandler(previous_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    XErrorHandler previous_;
};

std::vector<long> longs(Display* display, Window window, const char* name, Atom type) {
    return platform::x11::longProperty(display, window, XInternAtom(display, name, False), type);
}

bool titled(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    // XFetchName returns zero on failure; the name is compared through std::string's operator==
    // with a C string, and freed in every case.
    const bool match = XFetchName(display, window, &name) != 0 && name != nullptr && name == title;
    if (name != nullptr) {
        XFree(name);
    }
    return match;
}

// Depth-first, and the first match wins. With depth 3 from the root it checks the root, its
// children, their children and one level below, but descends no further.
Window find(Display* display, Window window, const std::string& title, int depth) {
    if (titled(display, window, title)) {
        return window;
    }
    if (depth == 0) {
        return None;
    }
    for (Window child : platform::x11::childWindows(display, window)) {
        if (Window found = find(display, child, title, depth - 1); found != None) {
            return found;
        }
    }
    return None;
}

} // namespace

std::optional<WindowLook> lookAtWindow(const std::string& title) {
    // Declared before the display, so it is destroyed after XCloseDisplay and errors raised while
    // closing are still swallowed.
    const QuietErrors quiet;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return std::nullopt;
    }
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    const Window window = find(d, root, title, 3);
    XWindowAttributes attributes{};
    // A window that vanished after find makes XGetWindowAttributes fail quietly, giving nullopt.
    if (window == None || XGetWindowAttributes(d, window, &attributes) == 0) {
        return std::nullopt;
    }
    WindowLook look;
    if (const auto pid = longs(d, window, "_NET_WM_PID", XA_CARDINAL); !pid.empty()) {
        look.pid = static_cast<pid_t>(pid[0]);
    }
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    // The type of WM_STATE is the WM_STATE atom itself; only its first value, the state, is kept.
    if (const auto state = longs(d, window, "WM_STATE", wmState); !state.empty()) {
        look.wmState = state[0];
    }
    // Each atom is tested against all three names; the ORs keep a flag set by an earlier atom.
    for (long atom : longs(d, window, "_NET_WM_STATE", XA_ATOM)) {
        const auto is = [&](const char* name) {
            return static_cast<Atom>(atom) == XInternAtom(d, name, False);
        };
        look.maximizedVert = look.maximizedVert || is("_NET_WM_STATE_MAXIMIZED_VERT");
        look.maximizedHorz = look.maximizedHorz || is("_NET_WM_STATE_MAXIMIZED_HORZ");
        look.hidden = look.hidden || is("_NET_WM_STATE_HIDDEN");
    }
    look.viewable = attributes.map_state == IsViewable;
    Window child = None;
    // Translates the window's own origin into root coordinates, so x and y are absolute even when
    // the window sits inside a frame, where attributes.x would be relative to the frame.
    XTranslateCoordinates(d, window, root, 0, 0, &look.x, &look.y, &child);
    look.width = attributes.width;
    look.height = attributes.height;
    return look;
}
