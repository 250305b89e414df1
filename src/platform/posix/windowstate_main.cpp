// tasklane-windowstate: shows the first window of a program Tasklane started maximised or
// minimised.
//
//   tasklane-windowstate <pid> max|min <time-limit-ms>
//
// Tasklane starts it apart from itself (a session of its own, the standard streams on
// /dev/null) right after the program, so it also works when Tasklane ends at once. It watches
// the X display for the first normal top-level window whose _NET_WM_PID is the program or a
// process the program started, asks the window manager to maximise it (_NET_WM_STATE) or to
// iconify it (WM_CHANGE_STATE), and ends. Without a window manager it gives a window to be
// maximised the size and place of the work area itself; a minimise is then skipped. It also
// ends when the time limit is up, when the program and every process it started have ended, or
// when the display goes away.
#include "platform/posix/x11query_posix.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How often the process list is read again for processes the program has started.
constexpr auto ProcessLookInterval = std::chrono::milliseconds(200);
// How deep below a window manager's frame the program's window may sit.
constexpr int ClientSearchDepth = 3;
constexpr long NormalStateValue = 1;
constexpr long IconicStateValue = 3;

// ---- the program's processes ----

struct ProcessInfo {
    pid_t parent = 0;
    unsigned long long startTime = 0; // tells a process from a later one with the same id
    bool ended = false;               // a zombie
};

std::optional<ProcessInfo> processInfo(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), std::fclose);
    if (!file) {
        return std::nullopt;
    }
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file.get());
    buffer[n] = '\0';
    // The name in parentheses may hold anything, ")" too: the fields follow the last one.
    const char* afterName = std::strrchr(buffer, ')');
    char state = 0;
    int parent = 0;
    unsigned long long startTime = 0;
    if (afterName == nullptr ||
        std::sscanf(afterName + 1,
                    " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d "
                    "%llu",
                    &state, &parent, &startTime) != 3) {
        return std::nullopt;
    }
    return ProcessInfo{parent, startTime, state == 'Z' || state == 'X'};
}

// The started program and every process it starts, remembered once seen, so that a process
// whose parent has ended still counts.
class ProcessTree {
  public:
    explicit ProcessTree(pid_t root) {
        if (const auto info = processInfo(root)) {
            known_[root] = info->startTime;
        }
        refresh();
    }

    bool contains(pid_t pid) {
        std::vector<pid_t> chain;
        for (pid_t current = pid; current > 1 && chain.size() < 256;) {
            const auto info = processInfo(current);
            if (!info) {
                return false;
            }
            if (isKnown(current, *info)) {
                for (pid_t member : chain) {
                    if (const auto memberInfo = processInfo(member)) {
                        known_[member] = memberInfo->startTime;
                    }
                }
                return true;
            }
            chain.push_back(current);
            current = info->parent;
        }
        return false;
    }

    // Takes in the processes started since the last look. True when there were any.
    bool refresh() {
        std::map<pid_t, ProcessInfo> all;
        std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
        while (proc) {
            const dirent* entry = ::readdir(proc.get());
            if (entry == nullptr) {
                break;
            }
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && *end == '\0') {
                if (const auto info = processInfo(static_cast<pid_t>(pid))) {
                    all[static_cast<pid_t>(pid)] = *info;
                }
            }
        }
        bool added = false;
        for (bool more = true; more;) {
            more = false;
            for (const auto& [pid, info] : all) {
                const auto parent = all.find(info.parent);
                if (!known_.contains(pid) && parent != all.end() &&
                    isKnown(parent->first, parent->second)) {
                    known_[pid] = info.startTime;
                    more = added = true;
                }
            }
        }
        alive_ = std::any_of(all.begin(), all.end(), [this](const auto& process) {
            return !process.second.ended && isKnown(process.first, process.second);
        });
        return added;
    }

    // As of the last refresh.
    bool anyAlive() const { return alive_; }

  private:
    bool isKnown(pid_t pid, const ProcessInfo& info) const {
        const auto found = known_.find(pid);
        return found != known_.end() && found->second == info.startTime;
    }

    std::map<pid_t, unsigned long long> known_;
    bool alive_ = true;
};

// ---- the display ----

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

enum AtomIndex {
    WmState,
    NetWmPid,
    NetWmWindowType,
    NetWmState,
    MaximizedVert,
    MaximizedHorz,
    SupportingWmCheck,
    NetSupported,
    NetWorkarea,
    NetCurrentDesktop,
    AtomCount
};

constexpr std::array<const char*, AtomCount> atomNames = {
    "WM_STATE",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_SUPPORTED",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
};

// Windows vanish while we look at them; that only makes the call concerned fail.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Without its display there is nothing left to do.
int leaveQuietly(Display*) {
    std::_Exit(0);
}

class Watcher {
  public:
    Watcher(Display* display, pid_t program, bool maximize)
        : display_(display), root_(DefaultRootWindow(display)), tree_(program), maximize_(maximize),
          windowTypes_(display) {
        XInternAtoms(display_, const_cast<char**>(atomNames.data()), AtomCount, False,
                     atoms_.data());
        windowManager_ = detectWindowManager();
        const auto supported = longs(root_, NetSupported, XA_ATOM);
        const auto supports = [&](AtomIndex index) {
            return std::find(supported.begin(), supported.end(),
                             static_cast<long>(atoms_[index])) != supported.end();
        };
        managerMaximizes_ = windowManager_ && supports(NetWmState) && supports(MaximizedVert) &&
                            supports(MaximizedHorz);
    }

    void run(Clock::time_point deadline) {
        // Nothing but a window manager can minimise a window.
        if (!maximize_ && !windowManager_) {
            return;
        }
        XSelectInput(display_, root_, SubstructureNotifyMask);
        for (Window top : platform::x11::childWindows(display_, root_)) {
            watch(top);
            if (Window client = clientInside(top, ClientSearchDepth); client != None) {
                watch(client);
            }
        }
        XSync(display_, False);
        if (considerAll()) {
            return;
        }
        auto lastLook = Clock::now();
        for (;;) {
            std::set<Window> changed;
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                noteEvent(event, changed);
            }
            for (Window window : changed) {
                if (consider(window)) {
                    return;
                }
            }
            const auto now = Clock::now();
            if (now >= deadline) {
                return;
            }
            if (now - lastLook >= ProcessLookInterval) {
                lastLook = now;
                const bool newProcesses = tree_.refresh();
                if (!tree_.anyAlive()) {
                    return; // gone without a window
                }
                if (newProcesses && considerAll()) {
                    return;
                }
            }
            const auto wait =
                std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now),
                         std::chrono::milliseconds(ProcessLookInterval));
            XFlush(display_);
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(wait.count()) + 1);
        }
    }

  private:
    std::vector<long> longs(Window window, AtomIndex name, Atom type) const {
        return platform::x11::longProperty(display_, window, atoms_[name], type);
    }

    bool detectWindowManager() const {
        return platform::x11::windowManagerRunning(display_, root_, atoms_[SupportingWmCheck]);
    }

    Window clientInside(Window window, int depth) const {
        return platform::x11::clientInside(display_, window, depth, atoms_[WmState],
                                           atoms_[NetWmPid]);
    }

    void watch(Window window) {
        if (watched_.insert(window).second) {
            XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
        }
    }

    void noteEvent(const XEvent& event, std::set<Window>& changed) {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root_ && !event.xcreatewindow.override_redirect) {
                watch(event.xcreatewindow.window);
                changed.insert(event.xcreatewindow.window);
            }
            break;
        case MapNotify:
            changed.insert(event.xmap.window);
            break;
        case ReparentNotify:
            changed.insert(event.xreparent.window);
            break;
        case PropertyNotify:
            if (event.xproperty.atom == atoms_[WmState] ||
                event.xproperty.atom == atoms_[NetWmPid] ||
                event.xproperty.atom == atoms_[NetWmWindowType]) {
                changed.insert(event.xproperty.window);
            }
            break;
        case DestroyNotify:
            watched_.erase(event.xdestroywindow.window);
            changed.erase(event.xdestroywindow.window);
            break;
        default:
            break;
        }
    }

    bool considerAll() {
        const std::vector<Window> windows(watched_.begin(), watched_.end());
        return std::any_of(windows.begin(), windows.end(),
                           [this](Window window) { return consider(window); });
    }

    // A normal window: its first standard type is "normal", or it names none and is no dialog.
    bool isNormalWindow(Window window) const {
        const auto types = windowTypes_.typesOf(window);
        if (!types.declared) {
            Window owner = None;
            return XGetTransientForHint(display_, window, &owner) == 0;
        }
        return !types.known.empty() && types.known.front() == platform::x11::WindowType::Normal;
    }

    // True when the window was the one and has been handled.
    bool consider(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0 ||
            attributes.override_redirect || attributes.c_class != InputOutput) {
            return false;
        }
        const auto pid = longs(window, NetWmPid, XA_CARDINAL);
        if (pid.empty() || !tree_.contains(static_cast<pid_t>(pid[0])) || !isNormalWindow(window)) {
            return false;
        }
        if (windowManager_) {
            // The manager has taken it in once it has set WM_STATE.
            const auto state = longs(window, WmState, atoms_[WmState]);
            if (state.empty() || (state[0] != NormalStateValue && state[0] != IconicStateValue)) {
                return false;
            }
        } else if (attributes.map_state != IsViewable ||
                   platform::x11::parentWindow(display_, window) != root_) {
            return false;
        }
        apply(window, attributes);
        return true;
    }

    void apply(Window window, const XWindowAttributes& attributes) {
        if (!maximize_) {
            XIconifyWindow(display_, window, XScreenNumberOfScreen(attributes.screen));
        } else if (managerMaximizes_) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = atoms_[NetWmState];
            event.xclient.format = 32;
            constexpr long add = 1;
            constexpr long sourceUser = 2; // the user asked for it in the batch
            event.xclient.data.l[0] = add;
            event.xclient.data.l[1] = static_cast<long>(atoms_[MaximizedVert]);
            event.xclient.data.l[2] = static_cast<long>(atoms_[MaximizedHorz]);
            event.xclient.data.l[3] = sourceUser;
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
        } else {
            // Without a manager that maximises, the window takes the work area itself.
            int x = 0;
            int y = 0;
            int width = DisplayWidth(display_, DefaultScreen(display_));
            int height = DisplayHeight(display_, DefaultScreen(display_));
            const auto area = longs(root_, NetWorkarea, XA_CARDINAL);
            const auto current = longs(root_, NetCurrentDesktop, XA_CARDINAL);
            const std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
            if (area.size() >= 4 * (desktop + 1)) {
                x = static_cast<int>(area[4 * desktop]);
                y = static_cast<int>(area[4 * desktop + 1]);
                width = static_cast<int>(area[4 * desktop + 2]);
                height = static_cast<int>(area[4 * desktop + 3]);
            }
            const int border = 2 * attributes.border_width;
            XMoveResizeWindow(display_, window, x, y,
                              static_cast<unsigned>(std::max(1, width - border)),
                              static_cast<unsigned>(std::max(1, height - border)));
        }
        XSync(display_, False);
    }

    Display* display_;
    Window root_;
    ProcessTree tree_;
    bool maximize_;
    platform::x11::WindowTypeReader windowTypes_;
    std::array<Atom, AtomCount> atoms_{};
    bool windowManager_ = false;
    bool managerMaximizes_ = false;
    std::set<Window> watched_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const auto started = Clock::now();
    const long pid = std::strtol(argv[1], nullptr, 10);
    const std::string state = argv[2];
    const long limitMs = std::strtol(argv[3], nullptr, 10);
    if (pid <= 1 || (state != "max" && state != "min") || limitMs <= 0) {
        return 2;
    }
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(leaveQuietly);
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return 1;
    }
    Watcher watcher(display.get(), static_cast<pid_t>(pid), state == "max");
    watcher.run(started + std::chrono::milliseconds(limitMs));
    return 0;
}
