#include "platform/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

namespace platform {

namespace {

// Windows come and go while we look at them; the display reports that as an error on the call
// concerned. The default handler would end the program, so these errors are only counted.
unsigned long errorCount = 0;

int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

// A lost connection must not end the program either: the session is marked broken instead.
int quietIoError(Display*) {
    return 0;
}

enum AtomIndex {
    NetWmPid,
    WmState,
    WmProtocols,
    WmDeleteWindow,
    NetWmWindowType,
    TypeNormal,
    TypeDialog,
    TypeUtility,
    TypeToolbar,
    TypeDesktop,
    TypeDock,
    TypeMenu,
    TypeSplash,
    TypeDropdownMenu,
    TypePopupMenu,
    TypeTooltip,
    TypeNotification,
    TypeCombo,
    TypeDnd,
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

constexpr std::array<const char*, AtomCount> atomNames = {
    "_NET_WM_PID",
    "WM_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_CLOSE_WINDOW",
    "_NET_WM_NAME",
    "UTF8_STRING",
};

constexpr long IconicStateValue = 3;
// How deep below a top-level frame of a window manager the program's own window may sit.
constexpr int ClientSearchDepth = 3;

enum class WindowKind { Main, Tool, Other };

} // namespace

struct DesktopSession::State {
    Display* display = nullptr;
    Window root = 0;
    bool broken = false;
    bool wmRunning = false;
    bool wmClosesWindows = false;
    std::array<Atom, AtomCount> atoms{};
    XErrorHandler previousHandler = nullptr;
    XIOErrorHandler previousIoHandler = nullptr;

    Atom atom(AtomIndex index) const { return atoms[index]; }
    bool usable() const { return display != nullptr && !broken; }

    // Up to 4096 items of a property in the given format (32-bit items come as longs).
    template <typename Item>
    std::vector<Item> property(Window window, Atom name, Atom type, int format) const {
        std::vector<Item> items;
        if (!usable()) {
            return items;
        }
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display, window, name, 0, 4096, False, type, &actualType,
                               &actualFormat, &count, &remaining, &data);
        if (status == Success && data != nullptr && actualFormat == format &&
            (type == AnyPropertyType || actualType == type)) {
            const Item* first = reinterpret_cast<const Item*>(data);
            items.assign(first, first + count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return items;
    }

    std::vector<long> longs(Window window, AtomIndex name, Atom type) const {
        return property<long>(window, atom(name), type, 32);
    }

    bool hasAnyProperty(Window window, std::initializer_list<AtomIndex> wanted) const {
        if (!usable()) {
            return false;
        }
        int count = 0;
        Atom* names = XListProperties(display, window, &count);
        bool found = false;
        for (AtomIndex index : wanted) {
            found = found || (names != nullptr &&
                              std::find(names, names + count, atom(index)) != names + count);
        }
        if (names != nullptr) {
            XFree(names);
        }
        return found;
    }

    bool listsAtom(Window window, AtomIndex name, AtomIndex wanted) const {
        const auto values = longs(window, name, XA_ATOM);
        return std::find(values.begin(), values.end(), static_cast<long>(atom(wanted))) !=
               values.end();
    }

    // The window manager announces itself on a window of its own that points at itself.
    bool detectWindowManager() const {
        const auto check = longs(root, NetSupportingWmCheck, XA_WINDOW);
        if (check.empty() || check[0] == 0) {
            return false;
        }
        const auto self = longs(static_cast<Window>(check[0]), NetSupportingWmCheck, XA_WINDOW);
        return !self.empty() && self[0] == check[0];
    }

    std::vector<Window> children(Window window) const {
        std::vector<Window> result;
        Window rootReturn = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        if (usable() && XQueryTree(display, window, &rootReturn, &parent, &list, &count) != 0) {
            result.assign(list, list + count);
        }
        if (list != nullptr) {
            XFree(list);
        }
        return result;
    }

    bool isClient(Window window) const { return hasAnyProperty(window, {WmState, NetWmPid}); }

    // A window manager wraps each program window in a frame of its own; the program's window
    // is the one inside that carries WM_STATE (or at least the program's id).
    Window clientInside(Window window, int depth) const {
        if (isClient(window)) {
            return window;
        }
        if (depth == 0) {
            return None;
        }
        for (Window child : children(window)) {
            if (Window client = clientInside(child, depth - 1); client != None) {
                return client;
            }
        }
        return None;
    }

    bool describe(Window window, DesktopWindow& out) const {
        XWindowAttributes attributes{};
        if (!usable() || XGetWindowAttributes(display, window, &attributes) == 0) {
            return false; // gone
        }
        out.handle = static_cast<WindowHandle>(window);
        if (const auto pid = longs(window, NetWmPid, XA_CARDINAL); !pid.empty()) {
            out.processId = static_cast<std::uint32_t>(pid[0]);
        }
        const auto wmState = longs(window, WmState, atom(WmState));
        out.minimized = (!wmState.empty() && wmState[0] == IconicStateValue) ||
                        listsAtom(window, NetWmState, StateHidden);
        out.visible = attributes.map_state == IsViewable || out.minimized;
        out.enabled = acceptsInput(window);
        int x = 0;
        int y = 0;
        Window unused = 0;
        if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &unused) != 0) {
            out.left = x;
            out.top = y;
            out.right = x + attributes.width;
            out.bottom = y + attributes.height;
        }
        return true;
    }

    bool acceptsInput(Window window) const {
        XWMHints* hints = XGetWMHints(display, window);
        if (hints == nullptr) {
            return true;
        }
        const bool input = (hints->flags & InputHint) == 0 || hints->input != False;
        XFree(hints);
        return input;
    }

    WindowKind kind(Window window) const {
        for (long type : longs(window, NetWmWindowType, XA_ATOM)) {
            const auto is = [&](AtomIndex index) { return type == static_cast<long>(atom(index)); };
            if (is(TypeNormal) || is(TypeDialog)) {
                return WindowKind::Main;
            }
            if (is(TypeUtility) || is(TypeToolbar)) {
                return WindowKind::Tool;
            }
            for (AtomIndex other :
                 {TypeDesktop, TypeDock, TypeMenu, TypeSplash, TypeDropdownMenu, TypePopupMenu,
                  TypeTooltip, TypeNotification, TypeCombo, TypeDnd}) {
                if (is(other)) {
                    return WindowKind::Other;
                }
            }
        }
        return WindowKind::Main; // no known type: an ordinary window (or a dialog)
    }

    bool hasTitle(Window window) const {
        if (!property<char>(window, atom(NetWmName), atom(Utf8String), 8).empty()) {
            return true;
        }
        return !property<char>(window, XA_WM_NAME, AnyPropertyType, 8).empty();
    }

    bool acceptsDelete(Window window) const {
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(display, window, &protocols, &count) == 0) {
            return false;
        }
        const bool found =
            std::find(protocols, protocols + count, atom(WmDeleteWindow)) != protocols + count;
        XFree(protocols);
        return found;
    }

    bool overrideRedirect(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) != 0 &&
               attributes.override_redirect != False;
    }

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
        const Status sent = XSendEvent(display, target, False, mask, &event);
        XSync(display, False);
        return sent != 0 && !broken && errorCount == errorsBefore;
    }
};

DesktopSession::DesktopSession() : state_(std::make_unique<State>()) {
    state_->display = XOpenDisplay(nullptr);
    if (state_->display == nullptr) {
        return;
    }
    state_->previousHandler = XSetErrorHandler(countError);
    state_->previousIoHandler = XSetIOErrorHandler(quietIoError);
    XSetIOErrorExitHandler(
        state_->display, [](Display*, void* state) { static_cast<State*>(state)->broken = true; },
        state_.get());
    state_->root = DefaultRootWindow(state_->display);
    XInternAtoms(state_->display, const_cast<char**>(atomNames.data()), AtomCount, False,
                 state_->atoms.data());
    state_->wmRunning = state_->detectWindowManager();
    state_->wmClosesWindows =
        state_->wmRunning && state_->listsAtom(state_->root, NetSupported, NetCloseWindow);
}

DesktopSession::~DesktopSession() {
    if (state_->display == nullptr) {
        return;
    }
    if (!state_->broken) {
        XSync(state_->display, False);
    }
    XCloseDisplay(state_->display);
    XSetErrorHandler(state_->previousHandler);
    XSetIOErrorHandler(state_->previousIoHandler);
}

bool DesktopSession::isOpen() const {
    return state_->usable();
}

bool DesktopSession::windowManagerRunning() const {
    return state_->usable() && state_->wmRunning;
}

std::vector<DesktopWindow> DesktopSession::topLevelWindows() const {
    std::vector<DesktopWindow> windows;
    const std::vector<Window> tops = state_->children(state_->root);
    // The tree lists the bottom of the stacking order first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window window = state_->clientInside(*it, ClientSearchDepth);
        DesktopWindow record;
        if (state_->describe(window != None ? window : *it, record)) {
            windows.push_back(record);
        }
    }
    return windows;
}

WindowTraits DesktopSession::traits(WindowHandle handle) const {
    WindowTraits result;
    const auto window = static_cast<Window>(handle);
    if (!state_->usable() || window == None || state_->overrideRedirect(window)) {
        return result;
    }
    result.acceptsCloseRequest = state_->acceptsDelete(window);
    const WindowKind kind = state_->kind(window);
    result.mainKind =
        kind == WindowKind::Main && !state_->listsAtom(window, NetWmState, StateSkipTaskbar);
    // Only normal windows and dialogs are the program's own to close; a utility or toolbar
    // window closing would not end it.
    result.captioned = kind == WindowKind::Main && state_->hasTitle(window);
    return result;
}

bool DesktopSession::requestClose(WindowHandle handle) const {
    const auto window = static_cast<Window>(handle);
    if (!state_->usable() || window == None) {
        return false;
    }
    // A managed window is closed through its window manager, which then tells the program;
    // without one the program is told directly, as the manager would.
    if (state_->wmClosesWindows && state_->hasAnyProperty(window, {WmState})) {
        constexpr long sourceUser = 2;
        return state_->sendClientMessage(state_->root,
                                         SubstructureRedirectMask | SubstructureNotifyMask, window,
                                         NetCloseWindow, CurrentTime, sourceUser);
    }
    return state_->sendClientMessage(window, NoEventMask, window, WmProtocols,
                                     static_cast<long>(state_->atom(WmDeleteWindow)), CurrentTime);
}

} // namespace platform
