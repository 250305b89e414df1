// `tasklane -execute` on a real X server: the progress window appears during the run, follows
// the settings, and is gone when a successful run ends. Its stop button and its closing through
// the window manager stop a long copy at once, while the window stays alive during the copy.
#include "process/xserver.h"
#include "support/batchitems.h"
#include "support/childprocess.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return text;
}

struct ProgressWindow {
    std::string id;
    int width = 0, height = 0, left = 0, top = 0;
    bool viewable = false;
    std::string properties;
};

int numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// The top-level window named "Tasklane" of the program with this process id, if any. Other
// tests may run their own copies on the same display at the same time.
std::optional<ProgressWindow> findProgressWindow(const std::string& display, pid_t pid) {
    const std::string tree = output("xwininfo -display " + display + " -root -tree");
    static const std::regex line(R"re((0x[0-9a-f]+) "Tasklane": \("tasklane" "Tasklane"\))re");
    const std::string ownPid = "_NET_WM_PID(CARDINAL) = " + std::to_string(pid) + "\n";
    for (auto it = std::sregex_iterator(tree.begin(), tree.end(), line);
         it != std::sregex_iterator(); ++it) {
        ProgressWindow window;
        window.id = (*it)[1];
        window.properties = output("xprop -display " + display + " -id " + window.id +
                                   " _NET_WM_PID _NET_WM_WINDOW_TYPE _NET_WM_STATE");
        if (window.properties.find(ownPid) == std::string::npos) {
            continue;
        }
        // Place, size and map state from one query, so they belong together.
        const std::string info = output("xwininfo -display " + display + " -id " + window.id);
        window.left = numberAfter(info, "Absolute upper-left X:");
        window.top = numberAfter(info, "Absolute upper-left Y:");
        window.width = numberAfter(info, "Width:");
        window.height = numberAfter(info, "Height:");
        window.viewable = info.find("Map State: IsViewable") != std::string::npos;
        return window;
    }
    return std::nullopt;
}

// Starts the program with only the given display to talk to and a home of its own.
std::unique_ptr<ChildProcess> startProgram(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const std::string& display, const TempDir& home) {
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    ChildProcess::Options options;
    options.env = {{"DISPLAY", display},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"QT_QPA_PLATFORM", std::nullopt},
                   {"HOME", home.path()},
                   {"XDG_CONFIG_HOME", home / "config"},
                   {"XDG_RUNTIME_DIR", home / "runtime"}};
    return std::make_unique<ChildProcess>(program, args, options);
}

struct DisplayCase {
    const char* name;
    const char* options; // lines of the [Options] section in Tasklane.ini
    int height;          // of the progress window; 0 = no window at all
    int top;             // of the centred window
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

// A copy of the program with its windows module, so that the settings file beside it is the
// test's own.
void copyProgramTo(const TempDir& folder) {
    std::filesystem::copy_file(TASKLANE_BINARY, folder / "tasklane");
    std::filesystem::copy_file(TASKLANE_WINDOWS_MODULE, folder / "libtasklane-windows.so");
}

class ExecuteOnDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ExecuteOnDisplay, ProgressWindowDuringTheRunAndGoneAfterIt) {
    const XServer x(false);
    ASSERT_FALSE(x.display().empty()) << x.error();
    TempDir temp;
    const std::string program = temp / "tasklane";
    copyProgramTo(temp);
    if (*GetParam().options != 0) {
        writeFile(temp / "Tasklane.ini", std::string("[Options]\r\n") + GetParam().options);
    }
    writeFile(temp / "run.tln",
              scriptTextOf({{.command = "MakeDir", .filename = temp / "first", .delay = "2500"},
                            {.command = "MakeDir", .filename = temp / "second", .delay = ""}}));

    const auto child = startProgram(program, {"-execute", temp / "run.tln"}, x.display(), temp);
    const pid_t pid = child->pid();
    ASSERT_GT(pid, 0);
    std::optional<ProgressWindow> seen;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // A look taken while the window is being mapped may come before its state is set: the
    // window is looked at again until it shows its state on top.
    const auto onTop = [&] {
        return seen && seen->properties.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    };
    while (child->running()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the run did not end";
        if (!onTop()) {
            if (auto window = findProgressWindow(x.display(), pid); window && window->viewable) {
                seen = window;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    const int status = child->waitExit(0s).value_or(-1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "first"));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "second"));
    EXPECT_FALSE(findProgressWindow(x.display(), pid)) << "still there after the run";

    if (GetParam().height == 0) {
        EXPECT_FALSE(seen) << "a progress window appeared";
        return;
    }
    ASSERT_TRUE(seen) << "no progress window during the run";
    EXPECT_EQ(seen->width, 524);
    EXPECT_EQ(seen->height, GetParam().height);
    // Centred in the work area: the whole 1024 × 768 screen of the test's own X server, which
    // has no window manager.
    EXPECT_EQ(seen->left, 250);
    EXPECT_EQ(seen->top, GetParam().top);
    EXPECT_NE(seen->properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos);
    EXPECT_NE(seen->properties.find("_NET_WM_STATE_ABOVE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ExecuteOnDisplay,
    ::testing::Values(DisplayCase{"WithMessages", "", 210, 279},
                      DisplayCase{"WithoutMessages", "ShowMess=0\r\n", 72, 348},
                      DisplayCase{"WithoutProgress", "ShowProgress=0\r\n", 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ExecuteWithStaleDisplay, RunsHeadlessInsteadOfFailing) {
    TempDir temp;
    const std::string program = temp / "tasklane";
    copyProgramTo(temp);
    writeFile(temp / "run.tln",
              scriptTextOf({{.command = "MakeDir", .filename = temp / "made", .delay = ""}}));
    // A display number nothing listens on.
    std::string display = ":217";
    while (std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1))) {
        display = ":" + std::to_string(std::stoi(display.substr(1)) + 1);
    }
    const auto result =
        startProgram(program, {"-execute", temp / "run.tln"}, display, temp)->finish();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "made"));
    EXPECT_EQ(result.out, "Creating Directory " + temp / "made" + "...\n");
}

// ---- stopping a long copy from the window ----

// The number of pixels in which two pictures differ, or -1 when they cannot be compared.
long differingPixels(const std::string& a, const std::string& b) {
    const std::string answer = output("compare -metric AE " + a + " " + b + " null: 2>&1 | cat");
    return answer.empty() ? -1 : std::atol(answer.c_str());
}

std::size_t regularFilesIn(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

struct StopCase {
    const char* name;
    const char* xdotool; // the user's action on the window <id>
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopFromTheWindow : public ::testing::TestWithParam<StopCase> {};

// A masked copy long enough to act on: the window repaints with the lines of copied files while
// the copy works, and the user's stop ends it at once. The next item never runs, and every file
// in the target is whole: the one in progress is removed, as are those copied ahead.
TEST_P(StopFromTheWindow, StopsTheCopyAndRunsNothingAfter) {
    const XServer x(true);
    ASSERT_FALSE(x.display().empty()) << x.error();
    TempDir temp;
    copyProgramTo(temp);
    std::filesystem::create_directory(temp / "src");
    // Many files rather than large ones: on an idle machine 6,000 files of 64 KiB were copied
    // before the screenshots and the click were done; the cost per file makes the copy last.
    constexpr int files = 20000;
    for (int i = 0; i < files; ++i) {
        writeFile(temp / ("src/f" + std::to_string(i)),
                  std::to_string(i) + std::string(16 * 1024, static_cast<char>('a' + i % 26)));
    }
    writeFile(
        temp / "run.tln",
        scriptTextOf({{.command = "Copy", .filename = temp / "src/*", .parameter = temp / "dst/"},
                      {.command = "MakeDir", .filename = temp / "next"}}));
    const auto child = startProgram(
        temp / "tasklane", {"--exit-status", "-execute", temp / "run.tln"}, x.display(), temp);
    const pid_t pid = child->pid();
    ASSERT_GT(pid, 0);
    std::optional<ProgressWindow> window;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!window || !std::filesystem::is_directory(temp / "dst") ||
           regularFilesIn(temp / "dst") < 100) {
        ASSERT_TRUE(child->running()) << "the copy ended before the test could act";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no window during the copy";
        if (!window) {
            if (auto found = findProgressWindow(x.display(), pid); found && found->viewable) {
                window = found;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    const std::string shots = TASKLANE_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    const std::string before = shots + "/stop-" + GetParam().name + "-during1.png";
    const std::string after = shots + "/stop-" + GetParam().name + "-during2.png";
    const std::string grab = "import -display " + x.display() + " -window " + window->id + " ";
    output(grab + before);
    // Lines of copied files keep coming while the copy runs: a later picture differs.
    const auto looked = std::chrono::steady_clock::now();
    do {
        output(grab + after);
    } while (differingPixels(before, after) == 0 && child->running() &&
             std::chrono::steady_clock::now() - looked < 20s);
    ASSERT_TRUE(child->running()) << "the copy ended before the test could act";

    std::string action = GetParam().xdotool;
    action.replace(action.find("<id>"), 4, window->id);
    output("xdotool " + action);
    const auto stopped = std::chrono::steady_clock::now();
    const auto status = child->waitExit(20s);
    ASSERT_TRUE(status.has_value()) << "the run did not end";
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1) << "the stopped run counts as failed";

    // Lines of copied files came in between the two pictures: the window was alive.
    EXPECT_GT(differingPixels(before, after), 0) << before << " " << after;
    EXPECT_FALSE(std::filesystem::exists(temp / "next")) << "the item after the copy ran";
    std::size_t copied = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "dst")) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(entry.is_regular_file()) << name;
        EXPECT_EQ(readFile(entry.path().string()), readFile(temp / ("src/" + name))) << name;
        ++copied;
    }
    EXPECT_LT(copied, static_cast<std::size_t>(files)) << "the copy ran to its end";
}

INSTANTIATE_TEST_SUITE_P(Actions, StopFromTheWindow,
                         ::testing::Values(
                             // The stop button, at its place beside the gauge.
                             StopCase{"StopButton", "mousemove --window <id> 504 22 click 1"},
                             // Closed through the window manager, as its close box or Alt+F4 does.
                             StopCase{"CloseBox", "windowactivate --sync <id> key alt+F4"}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
