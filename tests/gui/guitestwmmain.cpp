// Runs the window suites on an X server of their own with a window manager (Xvfb and openbox):
// what depends on real fonts, frames and placement rather than on the offscreen platform.
#include "gui/guitestenv.h"
#include "process/xserver.h"

#include <algorithm>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    // Listing the tests (as the build does to find them) needs no server.
    if (std::any_of(argv, argv + argc, [](const char* arg) {
            return std::string_view(arg) == "--gtest_list_tests";
        })) {
        return RunWindowSuites(argc, argv, "offscreen");
    }
    const XServer x(true);
    if (x.display().empty()) {
        std::cerr << "no X server: " << x.error() << "\n";
        return 1;
    }
    return RunWindowSuites(argc, argv, "xcb");
}
