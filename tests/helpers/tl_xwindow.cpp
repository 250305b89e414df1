// A program with real X11 windows for the "End Process" tests.
//
//   tl_xwindow <record-file> <window>...
//
// Each <window> is a comma-separated list: name=<title>, delete|nodelete (lists
// WM_DELETE_WINDOW in WM_PROTOCOLS or not), mapped|hidden|iconic, type=normal|utility, and
// after=<ms> (the window is made that long after the start, as a slow program would).
// Windows are created in the order given, so without a window manager the last is on top.
// Says "ready" on standard output once every window is shown as asked. A close request is
// written to the record file ("delete <name>") and ends the program; so does a SIGTERM
// ("SIGTERM").
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Shared by record and the SIGTERM handler; if the open in main fails it stays -1 and every write
// to it fails without effect.
int recordFd = -1;

void record(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(recordFd, text.data(), text.size());
}

// Writes a fixed buffer and leaves with _exit, because inside a signal handler only such calls are
// async-signal-safe; record builds a std::string, so it is not called here.
void onTerminate(int) {
    const char line[] = "SIGTERM\n";
    [[maybe_unused]] const ssize_t n = ::write(recordFd, line, sizeof line - 1);
    ::_exit(0);
}

enum class Show { Mapped, Hidden, Iconic };

// One per command-line window; window stays 0 until describe creates it, and done turns true once
// the window reaches the state show asks for.
struct WindowPlan {
    std::string name = "window";
    bool acceptsDelete = true;
    Show show = Show::Mapped;
    std::string type = "normal";
    int afterMs = 0;
    Window window = 0;
    bool done = false;
};

// Parts are read left to right, so a later one overrides an earlier one, and unknown parts are
// ignored; "name=a,hidden,after=300" gives name a, Hidden, afterMs 300, while "after=x" makes
// std::stoi throw and ends the program.
WindowPlan parse(const std::string& text) {
    WindowPlan plan;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.rfind("name=", 0) == 0) {
            plan.name = part.substr(5);
        } else if (part.rfind("type=", 0) == 0) {
            plan.type = part.substr(5);
        } else if (part.rfind("after=", 0) == 0) {
            plan.afterMs = std::stoi(part.substr(6));
        } else if (part == "delete" || part == "nodelete") {
            plan.acceptsDelete = part == "delete";
        } else if (part == "mapped") {
            plan.show = Show::Mapped;
        } else if (part == "hidden") {
            plan.show = Show::Hidden;
        } else if (part == "iconic") {
            plan.show = Show::Iconic;
        }
    }
    return plan;
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// Window i is placed 50 pixels right and 40 down per index, so index 2 lands at (110, 100); the
// USPosition and USSize hints repeat that so a window manager keeps it there.
void describe(Display* display, WindowPlan& plan, int index) {
    const Window root = DefaultRootWindow(display);
    plan.window = XCreateSimpleWindow(display, root, 10 + 50 * index, 20 + 40 * index, 200, 100, 0,
                                      0, 0xFFFFFF);
    XSelectInput(display, plan.window, StructureNotifyMask | PropertyChangeMask);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 10 + 50 * index;
    hints.y = 20 + 40 * index;
    hints.width = 200;
    hints.height = 100;
    XSetWMNormalHints(display, plan.window, &hints);
    XStoreName(display, plan.window, plan.name.c_str());
    XChangeProperty(display, plan.window, atom(display, "_NET_WM_NAME"),
                    atom(display, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(plan.name.data()),
                    static_cast<int>(plan.name.size()));
    XClassHint classHint{const_cast<char*>("tl_xwindow"), const_cast<char*>("TlXWindow")};
    XSetClassHint(display, plan.window, &classHint);
    // Format-32 property data is read by Xlib as an array of long, so the pid is held in a long
    // rather than a pid_t.
    const long pid = ::getpid();
    XChangeProperty(display, plan.window, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // Any type other than "utility" is stored as a normal window.
    const std::string typeName =
        plan.type == "utility" ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL";
    const Atom type = atom(display, typeName.c_str());
    XChangeProperty(display, plan.window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    if (plan.acceptsDelete) {
        Atom deleteWindow = atom(display, "WM_DELETE_WINDOW");
        XSetWMProtocols(display, plan.window, &deleteWindow, 1);
    }
    // The iconic initial state has to be set before XMapWindow, because a window manager reads it
    // when the window is first mapped.
    if (plan.show == Show::Iconic) {
        XWMHints* wmHints = XAllocWMHints();
        wmHints->flags = StateHint;
        wmHints->initial_state = IconicState;
        XSetWMHints(display, plan.window, wmHints);
        XFree(wmHints);
    }
    // A hidden window is never mapped, so nothing would ever mark it done; it counts as done from
    // the start.
    plan.done = plan.show == Show::Hidden;
    if (plan.show != Show::Hidden) {
        XMapWindow(display, plan.window);
    }
}

// Returns -1 when WM_STATE is missing, which is the case until a window manager sets it, so an
// iconic window is only marked done once one does.
long wmState(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    const Atom wmStateAtom = atom(display, "WM_STATE");
    if (XGetWindowProperty(display, window, wmStateAtom, 0, 2, False, wmStateAtom, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count > 0) {
        state = reinterpret_cast<long*>(data)[0];
    }
    if (data != nullptr) {
        XFree(data);
    }
    return state;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    recordFd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct sigaction action {};
    action.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &action, nullptr);
    // A null name makes Xlib use DISPLAY; exit code 3 here, as opposed to 2 for too few arguments,
    // tells a caller which step failed.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 3;
    }
    std::vector<WindowPlan> plans;
    for (int i = 2; i < argc; ++i) {
        plans.push_back(parse(argv[i]));
    }
    // Every delay counts from this one start rather than from the window before it: "after=100"
    // then "after=300" creates the second at 300 ms, and a smaller later delay is already past, so
    // order is kept.
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < plans.size(); ++i) {
        std::this_thread::sleep_until(started + std::chrono::milliseconds(plans[i].afterMs));
        describe(display, plans[i], static_cast<int>(i));
        XFlush(display);
    }
    XFlush(display);
    const Atom protocols = atom(display, "WM_PROTOCOLS");
    const Atom deleteWindow = atom(display, "WM_DELETE_WINDOW");
    bool announced = false;
    for (;;) {
        // Checked before each wait, so "ready" is printed once, just after the event that
        // completes the last window; when every window is hidden it is printed before any event
        // arrives.
        if (!announced) {
            bool all = true;
            for (const WindowPlan& plan : plans) {
                all = all && plan.done;
            }
            if (all) {
                const char ready[] = "ready\n";
                [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, ready, sizeof ready - 1);
                announced = true;
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        for (WindowPlan& plan : plans) {
            if (event.xany.window != plan.window) {
                continue;
            }
            if (event.type == MapNotify && plan.show == Show::Mapped) {
                plan.done = true;
            }
            // An iconified window counts once the window manager says so.
            if (event.type == PropertyNotify && plan.show == Show::Iconic &&
                wmState(display, plan.window) == IconicState) {
                plan.done = true;
            }
            // A delete request for any window ends the whole program and closes every window with
            // it.
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                record("delete " + plan.name);
                XCloseDisplay(display);
                return 0;
            }
        }
    }
}
