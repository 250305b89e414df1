/*
 * Wraps the Xlib requests that read window properties, walk the window tree and recognize window
 * types. Each buffer Xlib hands back is held in an XPtr, so XFree runs on every path, including
 * after a failed request. readProperty alone checks the format and type, and longProperty and
 * textProperty only convert its items. clientInside and windowManagerRunning build on those
 * readers. WindowTypeReader interns the type atoms once, then maps a window's type atoms to
 * WindowType by their position.
 */
#include "platform/posix/x11query_posix.h"

#include "platform/posix/xlib_posix.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <memory>

namespace platform::x11 {

namespace {

// Every call here is given a display, so the library that opened it is loaded.
const Xlib& library() {
    return *xlib();
}

// Deleter that makes XPtr release Xlib buffers through XFree. unique_ptr never calls it for null.
struct FreeX {
    void operator()(void* data) const { library().XFree(data); }
};
template <typename T> using XPtr = std::unique_ptr<T, FreeX>;

// The raw items of a property in the given format, and how many there are.
struct PropertyData {
    XPtr<unsigned char> data;
    unsigned long count = 0;
};

PropertyData readProperty(Display* display, Window window, Atom name, Atom type, int format) {
    // The length is counted in 32-bit units, so an 8-bit property is read up to 16384 bytes.
    // Anything beyond that is cut off, and `remaining` is ignored.
    constexpr long MaxItems = 4096; // in 32-bit units, as the server counts
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        library().XGetWindowProperty(display, window, name, 0, MaxItems, False, type, &actualType,
                                     &actualFormat, &count, &remaining, &data);
    // The buffer is owned before any check, so it is freed even when rejected. count stays 0 on a
    // mismatch, which callers read as empty.
    PropertyData result{XPtr<unsigned char>(data), 0};
    // Xlib returns format-32 items as C longs, which is why longProperty reads long. The type
    // check is skipped for AnyPropertyType.
    if (status == Success && data != nullptr && actualFormat == format &&
        (type == AnyPropertyType || actualType == type)) {
        result.count = count;
    }
    return result;
}

} // namespace

std::vector<long> longProperty(Display* display, Window window, Atom name, Atom type) {
    const PropertyData property = readProperty(display, window, name, type, 32);
    const long* first = reinterpret_cast<const long*>(property.data.get());
    return property.count == 0 ? std::vector<long>()
                               : std::vector<long>(first, first + property.count);
}

std::string textProperty(Display* display, Window window, Atom name, Atom type) {
    const PropertyData property = readProperty(display, window, name, type, 8);
    const char* first = reinterpret_cast<const char*>(property.data.get());
    // Copies by count, so embedded zero bytes are kept and no terminator is needed.
    return property.count == 0 ? std::string() : std::string(first, property.count);
}

// False when the window is gone or lists no properties at all.
bool hasAnyProperty(Display* display, Window window, std::initializer_list<Atom> names) {
    int count = 0;
    const XPtr<Atom> listed(library().XListProperties(display, window, &count));
    if (!listed) {
        return false;
    }
    Atom* const end = listed.get() + count;
    return std::any_of(names.begin(), names.end(),
                       [&](Atom name) { return std::find(listed.get(), end, name) != end; });
}

// XQueryTree lists the children from the bottom of the stacking order to the top. The list is
// freed even on failure.
std::vector<Window> childWindows(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    const Status status = library().XQueryTree(display, window, &root, &parent, &list, &count);
    const XPtr<Window> owned(list);
    return status != 0 && list != nullptr ? std::vector<Window>(list, list + count)
                                          : std::vector<Window>();
}

Window parentWindow(Display* display, Window window) {
    Window root = 0;
    Window parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    const Status status = library().XQueryTree(display, window, &root, &parent, &list, &count);
    const XPtr<Window> owned(list);
    // None also when the query fails.
    return status != 0 ? parent : None;
}

// A stale property left by a manager that exited points at a window that is gone or doesn't name
// itself, so it reads as not running. For example, root naming 0x1200005, whose own property is
// also 0x1200005, gives true.
bool windowManagerRunning(Display* display, Window root, Atom supportingWmCheck) {
    const auto check = longProperty(display, root, supportingWmCheck, XA_WINDOW);
    if (check.empty() || check[0] == 0) {
        return false;
    }
    const auto self =
        longProperty(display, static_cast<Window>(check[0]), supportingWmCheck, XA_WINDOW);
    return !self.empty() && self[0] == check[0];
}

// Depth-first, so the first match in child order wins. Depth 0 checks only `window`; depth 3 also
// reaches three levels of descendants.
Window clientInside(Display* display, Window window, int depth, Atom wmState, Atom netWmPid) {
    if (hasAnyProperty(display, window, {wmState, netWmPid})) {
        return window;
    }
    if (depth == 0) {
        return None;
    }
    for (Window child : childWindows(display, window)) {
        if (Window client = clientInside(display, child, depth - 1, wmState, netWmPid);
            client != None) {
            return client;
        }
    }
    return None;
}

WindowTypeReader::WindowTypeReader(Display* display) : display_(display) {
    // Must follow the order of WindowType, because typesOf turns an index in atoms_ back into a
    // WindowType.
    static constexpr std::array<const char*, static_cast<std::size_t>(WindowType::Count)> names = {
        "_NET_WM_WINDOW_TYPE_NORMAL",        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_UTILITY",       "_NET_WM_WINDOW_TYPE_TOOLBAR",
        "_NET_WM_WINDOW_TYPE_DESKTOP",       "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_MENU",          "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",       "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",         "_NET_WM_WINDOW_TYPE_DND",
    };
    property_ = library().XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
    library().XInternAtoms(display_, const_cast<char**>(names.data()),
                           static_cast<int>(names.size()), False, atoms_.data());
}

// declared is true whenever the property has items, even if none are standard. Unknown atoms are
// skipped and the window's order is kept.
WindowTypes WindowTypeReader::typesOf(Window window) const {
    WindowTypes result;
    const auto types = longProperty(display_, window, property_, XA_ATOM);
    result.declared = !types.empty();
    for (long type : types) {
        const auto found = std::find(atoms_.begin(), atoms_.end(), static_cast<Atom>(type));
        if (found != atoms_.end()) {
            result.known.push_back(static_cast<WindowType>(found - atoms_.begin()));
        }
    }
    return result;
}

} // namespace platform::x11
