#include "process/xserver.h"

#include "platform/desktop.h"
#include "process/childprocess.h"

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

std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

bool windowManagerUp() {
    const platform::DesktopSession session;
    return session.windowManagerRunning();
}

} // namespace

XServer::XServer(bool withWindowManager) {
    if (const char* current = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = current;
    }
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
        error_ = "Xvfb is not installed";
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
    ::setenv("DISPLAY", display_.c_str(), 1);
    if (!withWindowManager) {
        return;
    }
    const std::string openbox = findProgram("openbox");
    if (openbox.empty()) {
        error_ = "openbox is not installed";
        display_.clear();
        return;
    }
    ChildProcess::Options options;
    options.env["DISPLAY"] = display_;
    windowManager_ = std::make_unique<ChildProcess>(
        openbox, std::vector<std::string>{"--sm-disable"}, options);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!windowManagerUp()) {
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "openbox did not start";
            display_.clear();
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

XServer::~XServer() {
    // The window manager first, so that it never sees its display vanish.
    for (auto* child : {windowManager_.get(), server_.get()}) {
        if (child != nullptr && child->running()) {
            ::kill(child->pid(), SIGTERM);
            child->waitExit(10s);
        }
    }
    if (hadDisplay_) {
        ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}
