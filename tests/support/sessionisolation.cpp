// Built into every test program on POSIX systems. A run of the program under test that ends in a
// failure shows a desktop notification when a session bus is named, and its helper then waits for
// an answer: on a developer's desktop every failing end-to-end run would reach the real desktop.
// So each test program, and every program it starts, runs with no session bus named: no bus
// address, and a runtime folder of the build's own (a bus's socket lies in the runtime folder).
// The tests of the notice start a bus of their own and name it to the runs they make.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

bool leaveTheDesktopSession() {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string runtime = TASKLANE_TEST_RUNTIME_DIR;
    ::mkdir(runtime.c_str(), 0700);
    ::chmod(runtime.c_str(), 0700); // the toolkit refuses a runtime folder others may enter
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return true;
}

[[maybe_unused]] const bool leftTheDesktopSession = leaveTheDesktopSession();

} // namespace
