/*
 * Starts a private Xvfb display for tests, optionally with openbox on it, and points this
 * process's DISPLAY at it for as long as the object lives. The constructor learns the display
 * number from Xvfb through a pipe. With a window manager, it then waits until the desktop session
 * reports one running and a probe window gets WM_STATE. Every failure path leaves display_ empty
 * and a message in error_, so callers check display() first. The destructor stops openbox before
 * Xvfb.
 */
#include "process/xserver.h"

#include "platform/desktop.h"
#include "support/childprocess.h"
#include "support/externaltools.h"
#include "support/scopedenv.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Maps a probe window until the window manager has taken it in (set WM_STATE).
bool windowManagerManagesNewWindows(std::chrono::steady_clock::time_point deadline) {
    // A null name means DISPLAY, which the constructor has already set to the new server before
    // calling here.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, probe);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // count > 0 only once the manager has put a WM_STATE property on the probe.
        managed = XGetWindowProperty(display, probe, wmState, 0, 2, False, wmState, &type, &format,
                                     &count, &after, &data) == Success &&
                  count > 0;
        if (data != nullptr) {
            XFree(data);
        }
        if (!managed) {
            // A request that comes while it is still starting is dropped: ask again.
            std::this_thread::sleep_for(50ms);
            XMapWindow(display, probe);
        }
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return managed;
}

bool windowManagerUp() {
    const platform::DesktopSession session;
    return session.windowManagerRunning();
}

} // namespace

XServer::XServer(bool withWindowManager) {
    std::string xvfb, openbox;
    try {
        xvfb = toolPath("Xvfb");
        openbox = withWindowManager ? toolPath("openbox") : "";
    } catch (const MissingTool& missing) {
        error_ = missing.what();
        return;
    }
    // Xvfb writes the number of the display it picked to this descriptor, once it accepts
    // connections.
    int numberPipe[2];
    if (::pipe(numberPipe) != 0) {
        error_ = "pipe failed";
        return;
    }
    const int writeEnd = ::fcntl(numberPipe[1], F_DUPFD, 50);
    ::close(numberPipe[1]);
    server_ = std::make_unique<ChildProcess>(
        xvfb, std::vector<std::string>{"-displayfd", std::to_string(writeEnd), "-screen", "0",
                                       "1024x768x24", "-nolisten", "tcp", "-noreset"});
    ::close(writeEnd);
    std::string number;
    pollfd readable{numberPipe[0], POLLIN, 0};
    // Reads one byte at a time until a newline, end of file, an error or 20 s without data; "99\n"
    // gives ":99".
    while (::poll(&readable, 1, 20000) > 0) {
        char c = 0;
        if (::read(numberPipe[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number.push_back(c);
    }
    ::close(numberPipe[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + number;
    // Sets DISPLAY for this process too, for in-process code and the probe in
    // windowManagerManagesNewWindows.
    displayVariable_ = std::make_unique<ScopedEnv>("DISPLAY", display_);
    if (!withWindowManager) {
        return;
    }
    ChildProcess::Options options;
    options.env["DISPLAY"] = display_;
    windowManager_ =
        std::make_unique<ChildProcess>(openbox, std::vector<std::string>{"--sm-disable"}, options);
    // One deadline covers both waits, so openbox gets 20 s in all.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!windowManagerUp()) {
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "openbox did not start";
            // Xvfb keeps running; an empty display alone marks the failure, and the destructor
            // still stops both children.
            display_.clear();
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    // It announces itself before it manages windows; a window it has framed proves it does.
    if (!windowManagerManagesNewWindows(deadline)) {
        error_ = "openbox does not manage windows";
        display_.clear();
    }
}

XServer::~XServer() {
    // The window manager first, so that it never sees its display vanish.
    for (auto* child : {windowManager_.get(), server_.get()}) {
        // Null when the constructor returned before starting that child; already-ended children
        // are skipped.
        if (child != nullptr && child->running()) {
            ::kill(child->pid(), SIGTERM);
            child->waitExit(10s);
        }
    }
}
