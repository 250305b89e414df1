// The built program, with its windows module, started where the environment names a display it
// cannot use: a Wayland socket nobody serves, a platform Qt does not have, X on a display that is
// gone. A run then goes headless (status lines on standard output) and an editor start says that
// it needs a display; where another display that is named works, the run uses it.
#include "process/xserver.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Stand-ins in the table for what each test makes: an X display with a server of the test's own,
// an X display nothing serves, a Wayland socket file nobody listens on.
const std::string LiveX = "<live X>";
const std::string DeadX = "<dead X>";
const std::string StaleSocket = "<stale socket>";

struct DisplayCase {
    const char* name;
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM as given here; unset when not.
    std::map<std::string, std::string> env;
    bool windows; // the run shows its windows; false: headless
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

std::string deadXDisplay() {
    int number = 217;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        ++number;
    }
    return ":" + std::to_string(number);
}

// A socket file left behind by a compositor that has gone: it exists, but nobody listens.
void makeStaleSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}

class UnusableDisplay : public testing::TestWithParam<DisplayCase> {
  protected:
    void SetUp() override {
        fs::copy_file(TASKLANE_BINARY, dir / "tasklane");
        fs::copy_file(TASKLANE_WINDOWS_MODULE, dir / "libtasklane-windows.so");
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        makeStaleSocket(dir / "runtime/wayland-stale");
        ASSERT_TRUE(fs::is_socket(dir / "runtime/wayland-stale"));
        writeFile(dir / "run.tln", "Tasklane 3.0\r\nMakeDir " + dir / "made" +
                                       "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    }

    ChildProcess::Options options() {
        ChildProcess::Options result;
        result.mergeStderr = true;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE"}) {
            result.env[name] = std::nullopt;
        }
        result.env["HOME"] = dir.path();
        result.env["XDG_CONFIG_HOME"] = dir / "config";
        result.env["XDG_RUNTIME_DIR"] = dir / "runtime";
        for (auto [name, value] : GetParam().env) {
            if (value == LiveX) {
                x.emplace(false);
                value = x->display();
            } else if (value == DeadX) {
                value = deadXDisplay();
            } else if (value == StaleSocket) {
                value = dir / "runtime/wayland-stale";
            }
            result.env[name] = value;
        }
        return result;
    }

    struct Outcome {
        std::optional<int> status; // wait status
        std::string output;        // standard output and error
    };
    Outcome run(const std::vector<std::string>& args) {
        ChildProcess child(dir / "tasklane", args, options());
        Outcome outcome;
        outcome.output = child.readAll(30s).value_or("<no end of output>");
        outcome.status = child.waitExit(30s);
        return outcome;
    }

    TempDir dir;
    std::optional<XServer> x;
};

TEST_P(UnusableDisplay, RunGoesHeadlessOrUsesADisplayThatWorks) {
    const Outcome outcome = run({"-execute", dir / "run.tln"});
    ASSERT_TRUE(outcome.status) << "the run did not end";
    ASSERT_TRUE(WIFEXITED(*outcome.status))
        << "ended by signal " << WTERMSIG(*outcome.status) << ": " << outcome.output;
    EXPECT_EQ(WEXITSTATUS(*outcome.status), 0);
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    if (GetParam().windows) {
        // The status line went to the progress window.
        EXPECT_EQ(outcome.output.find("Creating Directory"), std::string::npos) << outcome.output;
    } else {
        EXPECT_EQ(outcome.output, "Creating Directory " + dir / "made" + "...\n");
    }
}

class EditorOnUnusableDisplay : public UnusableDisplay {};

TEST_P(EditorOnUnusableDisplay, SaysItNeedsADisplay) {
    const Outcome outcome = run({});
    ASSERT_TRUE(outcome.status) << "the start did not end";
    ASSERT_TRUE(WIFEXITED(*outcome.status))
        << "ended by signal " << WTERMSIG(*outcome.status) << ": " << outcome.output;
    EXPECT_EQ(WEXITSTATUS(*outcome.status), 0);
    EXPECT_EQ(outcome.output, "Tasklane: the editor needs a display; to run a script without one, "
                              "use: tasklane -execute <script.tln>\n");
}

const DisplayCase headless[] = {
    {"WaylandSocketMissing", {{"WAYLAND_DISPLAY", "wayland-none"}}, false},
    {"WaylandSocketStale", {{"WAYLAND_DISPLAY", StaleSocket}}, false},
    {"WaylandAndXBothGone", {{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", DeadX}}, false},
    {"PlatformNotInstalled", {{"QT_QPA_PLATFORM", "nosuch"}}, false},
    {"PlatformListNoneStarts",
     {{"QT_QPA_PLATFORM", "nosuch;wayland;xcb"}, {"WAYLAND_DISPLAY", "wayland-none"}},
     false},
    {"XOnADisplayThatIsGone", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", DeadX}}, false},
};
const DisplayCase withWindows[] = {
    {"WaylandGoneXLive", {{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", LiveX}}, true},
    {"PlatformListLaterOneStarts", {{"QT_QPA_PLATFORM", "nosuch;offscreen"}}, true},
    {"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
};
const auto caseName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Headless, UnusableDisplay, testing::ValuesIn(headless), caseName);
INSTANTIATE_TEST_SUITE_P(Windows, UnusableDisplay, testing::ValuesIn(withWindows), caseName);
INSTANTIATE_TEST_SUITE_P(Headless, EditorOnUnusableDisplay, testing::ValuesIn(headless), caseName);

} // namespace
