/*
 * Opens one X11 connection for a desktop session. Through it the session lists the top-level
 * program windows with their process, state and position, classifies a window for the caller, and
 * asks a window to close. State holds the connection, the root window, the interned atoms and what
 * was learned about the window manager at construction. Every query checks usable() first, so a
 * session whose display never opened, or whose connection broke, returns empty or false results
 * without sending requests. Error handlers are installed for the whole process in the constructor
 * and restored in the destructor.
 */
#include "platform/desktop.h"

#include "platform/posix/x11query_posix.h"
#include "platform/posix/xlib_posix.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace platform {

namespace {

// Windows come and go while we look at them; the display reports that as an error on the call
// concerned. The default handler would end the program, so these errors are only counted.
unsigned long errorCount = 0;

// errorCount is shared by every session in the process and only ever grows. sendClientMessage
// therefore reads the difference across one XSync, never the total.
int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

// A lost connection must not end the program either: the session is marked broken instead.
int quietIoError(Display*) {
    return 0;
}

// Indexes into both atomNames and State::atoms, and AtomCount sizes both arrays. A new atom must
// be added here and in atomNames at the same position, or every lookup after it shifts.
enum AtomIndex {
    NetWmPid,
    WmState,
    WmProtocols,
    WmDeleteWindow,
    NetWmState,
    StateHidden,
    StateSkipTaskbar,
    NetSupportingWmCheck,
    NetSupported,
    NetCloseWindow,
    NetWmName,
    Utf8String,
    AtomCount
};

// Interned together by one XInternAtoms call in the constructor, which fills State::atoms in this
// same order.
constexpr std::array<const char*, AtomCount> atomNames = {
    "_NET_WM_PID",
    "WM_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_CLOSE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
};

// The first item of WM_STATE takes this value when the window is iconified (the ICCCM
// IconicState). describe treats that as minimized.
constexpr long IconicStateValue = 3;
// How deep below a top-level frame of a window manager the program's own window may sit.
constexpr int ClientSearchDepth = 3;

// Collapses the standard window types into the three groups that traits needs.
enum class WindowKind { Main, Tool, Other };

} // namespace

// Per-session connection data, owned through state_ so its address stays fixed; the I/O exit
// handler relies on that address.
struct DesktopSession::State {
    const x11::Xlib* xlib = x11::xlib();
    Display* display = nullptr;
    Window root = 0;
    bool broken = false;
    bool wmRunning = false;
    bool wmClosesWindows = false;
    // Zero-filled until the constructor interns the atoms, so an unopened session looks up None.
    std::array<Atom, AtomCount> atoms{};
    // Engaged only once the display opens. kind() dereferences it, so it must be reached only
    // after a usable() check, as traits does.
    std::optional<x11::WindowTypeReader> windowTypes;
    // Kept so the destructor can put back whatever handlers were installed before this session.
    XErrorHandler previousHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;

    Atom atom(AtomIndex index) const { return atoms[index]; }
    // Becomes false for good once the I/O exit handler sets broken.
    bool usable() const { return display != nullptr && !broken; }

    // An empty vector stands both for a missing property and for an unusable session.
    std::vector<long> longs(Window window, AtomIndex name, Atom type) const {
        return usable() ? x11::longProperty(display, window, atom(name), type)
                        : std::vector<long>();
    }

    bool hasProperty(Window window, AtomIndex name) const {
        return usable() && x11::hasAnyProperty(display, window, {atom(name)});
    }

    // Tells whether the ATOM-typed property `name` lists `wanted`, for example _NET_WM_STATE
    // listing _NET_WM_STATE_HIDDEN. The atom is compared as long because longProperty yields
    // longs.
    bool listsAtom(Window window, AtomIndex name, AtomIndex wanted) const {
        const auto values = longs(window, name, XA_ATOM);
        return std::find(values.begin(), values.end(), static_cast<long>(atom(wanted))) !=
               values.end();
    }

    // Called once by the constructor and cached in wmRunning, so a manager that starts later goes
    // unnoticed by this session.
    bool detectWindowManager() const {
        return x11::windowManagerRunning(display, root, atom(NetSupportingWmCheck));
    }

    std::vector<Window> children(Window window) const {
        return usable() ? x11::childWindows(display, window) : std::vector<Window>();
    }

    // Returns None when unusable, so topLevelWindows falls back to describing the frame itself.
    Window clientInside(Window window, int depth) const {
        return usable() ? x11::clientInside(display, window, depth, atom(WmState), atom(NetWmPid))
                        : None;
    }

    // Returns false only when the attributes can't be read, which means the window is gone. A
    // missing _NET_WM_PID or a failed translation leaves those fields of `out` as the caller set
    // them.
    bool describe(Window window, DesktopWindow& out) const {
        XWindowAttributes attributes{};
        if (!usable() || xlib->XGetWindowAttributes(display, window, &attributes) == 0) {
            return false; // gone
        }
        out.handle = static_cast<WindowHandle>(window);
        if (const auto pid = longs(window, NetWmPid, XA_CARDINAL); !pid.empty()) {
            out.processId = static_cast<std::uint32_t>(pid[0]);
        }
        const auto wmState = longs(window, WmState, atom(WmState));
        // Either sign counts. An iconified window is usually unmapped, yet with WM_STATE[0] == 3
        // it reads as minimized, and the line below then still counts it as visible.
        out.minimized = (!wmState.empty() && wmState[0] == IconicStateValue) ||
                        listsAtom(window, NetWmState, StateHidden);
        out.visible = attributes.map_state == IsViewable || out.minimized;
        out.enabled = acceptsInput(window);
        int x = 0;
        int y = 0;
        Window unused = 0;
        // Places the window's origin in root coordinates. For example, origin (100, 50) with size
        // 800×600 gives right 900 and bottom 650.
        if (xlib->XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &unused) != 0) {
            out.left = x;
            out.top = y;
            out.right = x + attributes.width;
            out.bottom = y + attributes.height;
        }
        return true;
    }

    // Without WM hints a window counts as accepting input. It refuses only when it sets InputHint
    // with input False. The hints come from Xlib and are released with XFree.
    bool acceptsInput(Window window) const {
        XWMHints* hints = xlib->XGetWMHints(display, window);
        if (hints == nullptr) {
            return true;
        }
        const bool input = (hints->flags & InputHint) == 0 || hints->input != False;
        xlib->XFree(hints);
        return input;
    }

    // Only the first standard type decides. For a window naming a nonstandard type and then
    // _NET_WM_WINDOW_TYPE_UTILITY, known is [Utility], giving Tool.
    WindowKind kind(Window window) const {
        using x11::WindowType;
        const auto known = windowTypes->typesOf(window).known;
        if (known.empty()) {
            return WindowKind::Main; // no known type: an ordinary window (or a dialog)
        }
        switch (known.front()) {
        case WindowType::Normal:
        case WindowType::Dialog:
            return WindowKind::Main;
        case WindowType::Utility:
        case WindowType::Toolbar:
            return WindowKind::Tool;
        default:
            return WindowKind::Other;
        }
    }

    // Tries the UTF-8 _NET_WM_NAME first, then WM_NAME in any 8-bit type. An empty title counts as
    // none.
    bool hasTitle(Window window) const {
        return !x11::textProperty(display, window, atom(NetWmName), atom(Utf8String)).empty() ||
               !x11::textProperty(display, window, XA_WM_NAME, AnyPropertyType).empty();
    }

    // Tells whether WM_PROTOCOLS lists WM_DELETE_WINDOW. It is false when the protocols can't be
    // read.
    bool acceptsDelete(Window window) const {
        Atom* protocols = nullptr;
        int count = 0;
        if (xlib->XGetWMProtocols(display, window, &protocols, &count) == 0) {
            return false;
        }
        const bool found =
            std::find(protocols, protocols + count, atom(WmDeleteWindow)) != protocols + count;
        xlib->XFree(protocols);
        return found;
    }

    // A window that is gone reads as false here.
    bool overrideRedirect(Window window) const {
        XWindowAttributes attributes{};
        return xlib->XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.override_redirect != False;
    }

    // Builds a 32-bit ClientMessage about `about` and sends it to `target`. The XSync makes the
    // server handle the request now, so any error it raises reaches countError before the count is
    // compared. Without the XSync, that error would arrive later and go unseen. Success needs a
    // sent event, a live connection and no new error.
    bool sendClientMessage(Window target, long mask, Window about, AtomIndex type, long first,
                           long second) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = about;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = second;
        const unsigned long errorsBefore = errorCount;
        const Status sent = xlib->XSendEvent(display, target, False, mask, &event);
        xlib->XSync(display, False);
        return sent != 0 && !broken && errorCount == errorsBefore;
    }
};

// Each early return leaves display null, so every query reports the session unusable. Handlers go
// in before the first requests that may fail. The atoms are interned before windowTypes and the
// manager checks, because both use atom().
DesktopSession::DesktopSession() : state_(std::make_unique<State>()) {
    if (state_->xlib == nullptr) {
        return;
    }
    state_->display = state_->xlib->XOpenDisplay(nullptr);
    if (state_->display == nullptr) {
        return;
    }
    state_->previousHandler = state_->xlib->XSetErrorHandler(countError);
    state_->previousIoHandler = state_->xlib->XSetIOErrorHandler(quietIoError);
    // Receives this session's State, which marks itself broken. usable() then stops every later
    // request.
    state_->xlib->XSetIOErrorExitHandler(
        state_->display, [](Display*, void* state) { static_cast<State*>(state)->broken = true; },
        state_.get());
    state_->root = DefaultRootWindow(state_->display);
    state_->xlib->XInternAtoms(state_->display, const_cast<char**>(atomNames.data()), AtomCount,
                               False, state_->atoms.data());
    state_->windowTypes.emplace(state_->display);
    state_->wmRunning = state_->detectWindowManager();
    // Closing through the manager needs a running manager whose root _NET_SUPPORTED lists
    // _NET_CLOSE_WINDOW.
    state_->wmClosesWindows =
        state_->wmRunning && state_->listsAtom(state_->root, NetSupported, NetCloseWindow);
}

// Pending requests are flushed only while the connection still works. The previous handlers are
// restored after the display closes.
DesktopSession::~DesktopSession() {
    if (state_->display == nullptr) {
        return;
    }
    if (!state_->broken) {
        state_->xlib->XSync(state_->display, False);
    }
    state_->xlib->XCloseDisplay(state_->display);
    state_->xlib->XSetErrorHandler(state_->previousHandler);
    state_->xlib->XSetIOErrorHandler(state_->previousIoHandler);
}

bool DesktopSession::isOpen() const {
    return state_->usable();
}

bool DesktopSession::windowManagerRunning() const {
    return state_->usable() && state_->wmRunning;
}

// Reversing the root's children puts the topmost window first: children [A, B, C] come out C, B,
// A.
std::vector<DesktopWindow> DesktopSession::topLevelWindows() const {
    std::vector<DesktopWindow> windows;
    const std::vector<Window> tops = state_->children(state_->root);
    // The tree lists the bottom of the stacking order first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        // Replaces a manager's frame with the program window inside it. If none carries the
        // markers, the frame itself is described. Windows gone meanwhile are dropped.
        Window window = state_->clientInside(*it, ClientSearchDepth);
        DesktopWindow record;
        if (state_->describe(window != None ? window : *it, record)) {
            windows.push_back(record);
        }
    }
    return windows;
}

// A default WindowTraits comes back for an unusable session, for None, and for an
// override-redirect window, which bypasses the window manager.
WindowTraits DesktopSession::traits(WindowHandle handle) const {
    WindowTraits result;
    const auto window = static_cast<Window>(handle);
    if (!state_->usable() || window == None || state_->overrideRedirect(window)) {
        return result;
    }
    result.acceptsCloseRequest = state_->acceptsDelete(window);
    const WindowKind kind = state_->kind(window);
    // Counts only windows of main kind that don't ask to be kept off the taskbar.
    result.mainKind =
        kind == WindowKind::Main && !state_->listsAtom(window, NetWmState, StateSkipTaskbar);
    // Only normal windows and dialogs are the program's own to close; a utility or toolbar
    // window closing would not end it.
    result.captioned = kind == WindowKind::Main && state_->hasTitle(window);
    return result;
}

// True means the request was delivered without an X error, not that the window closed.
bool DesktopSession::requestClose(WindowHandle handle) const {
    const auto window = static_cast<Window>(handle);
    if (!state_->usable() || window == None) {
        return false;
    }
    // A managed window is closed through its window manager, which then tells the program;
    // without one the program is told directly, as the manager would.
    if (state_->wmClosesWindows && state_->hasProperty(window, WmState)) {
        // In EWMH's source indication, 2 marks a request coming from a pager or a direct user
        // action.
        constexpr long sourceUser = 2;
        // EWMH expects requests to the manager on the root with both substructure masks. The data
        // items are the timestamp, then the source.
        return state_->sendClientMessage(state_->root,
                                         SubstructureRedirectMask | SubstructureNotifyMask, window,
                                         NetCloseWindow, CurrentTime, sourceUser);
    }
    // With an empty event mask, XSendEvent delivers to the client that created the window. The
    // message carries WM_DELETE_WINDOW and a timestamp.
    return state_->sendClientMessage(window, NoEventMask, window, WmProtocols,
                                     static_cast<long>(state_->atom(WmDeleteWindow)), CurrentTime);
}

} // namespace platform
