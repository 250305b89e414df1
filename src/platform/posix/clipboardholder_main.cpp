// tasklane-clipboard: keeps a text on the display's clipboard after Tasklane has ended.
//
// Started by Tasklane in a session of its own with the standard streams on /dev/null. It reads
// the text from descriptor 3 up to its end, takes the CLIPBOARD selection, answers "OK" (or
// "NODISPLAY", or an error text) on the same descriptor and closes it, then serves the text
// until another program takes the clipboard.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

constexpr int ChannelFd = 3;

int ignoreError(Display*, XErrorEvent*) {
    return 0; // a requestor that vanished must not end the holder
}

std::string readText() {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(ChannelFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void answer(const std::string& line) {
    const std::string message = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(ChannelFd, message.data(), message.size());
    ::close(ChannelFd);
}

// ISO Latin-1 form of UTF-8 text for requestors that ask for STRING; characters beyond it
// become '?'. Text that is not UTF-8 is given as it is.
std::string latin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return text;
        }
        unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return text;
            }
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        i += length;
    }
    return out;
}

struct Atoms {
    Atom clipboard, utf8, targets, text, timestamp, stamp, pid;
};

// A server timestamp, as the clipboard rules want, from a property change on our window.
Time serverTime(Display* display, Window window, Atom property) {
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    do {
        XWindowEvent(display, window, PropertyChangeMask, &event);
    } while (event.type != PropertyNotify);
    return event.xproperty.time;
}

// Answers one request for the content; a target we do not offer, or a text too large for one
// reply, is refused.
void serve(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
           const std::string& text, Time acquired) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    const long maxBytes = (XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display)
                                                                : XMaxRequestSize(display)) *
                              4 -
                          1024;
    const auto putText = [&](Atom type, const std::string& data) {
        if (static_cast<long>(data.size()) > maxBytes) {
            reply.property = None;
            return;
        }
        XChangeProperty(display, request.requestor, reply.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    };
    if (request.selection != atoms.clipboard) {
        reply.property = None;
    } else if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.utf8, XA_STRING, atoms.text, atoms.timestamp};
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 5);
    } else if (request.target == atoms.timestamp) {
        const long stamp = static_cast<long>(acquired);
        XChangeProperty(display, request.requestor, reply.property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
    } else if (request.target == atoms.utf8 || request.target == atoms.text) {
        putText(atoms.utf8, text);
    } else if (request.target == XA_STRING) {
        putText(XA_STRING, latin1(text));
    } else {
        reply.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

} // namespace

int main() {
    const std::string text = readText();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        answer("NODISPLAY");
        return 1;
    }
    XSetErrorHandler(ignoreError);
    const Atoms atoms{XInternAtom(display, "CLIPBOARD", False),
                      XInternAtom(display, "UTF8_STRING", False),
                      XInternAtom(display, "TARGETS", False),
                      XInternAtom(display, "TEXT", False),
                      XInternAtom(display, "TIMESTAMP", False),
                      XInternAtom(display, "_TASKLANE_CLIPBOARD_STAMP", False),
                      XInternAtom(display, "_NET_WM_PID", False)};
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    // The id on the window lets anyone find the process that holds the clipboard.
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(display, window, atoms.pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Time acquired = serverTime(display, window, atoms.stamp);
    XSetSelectionOwner(display, atoms.clipboard, window, acquired);
    if (XGetSelectionOwner(display, atoms.clipboard) != window) {
        answer("The clipboard could not be taken");
        return 1;
    }
    answer("OK");
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            serve(display, event.xselectionrequest, atoms, text, acquired);
        } else if (event.type == SelectionClear &&
                   event.xselectionclear.selection == atoms.clipboard) {
            break; // another program has the clipboard now
        }
    }
    XCloseDisplay(display);
    return 0;
}
