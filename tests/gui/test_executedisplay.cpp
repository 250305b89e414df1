// `tasklane -execute` on a real X server: the progress window appears during the run, follows
// the settings, and is gone when a successful run ends.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The X server of the test: the one in $DISPLAY (xvfb-run), or an Xvfb of its own.
class XServer {
  public:
    XServer() {
        if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != 0) {
            display_ = display;
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }

  private:
    std::string display_;
    pid_t pid_ = -1;
};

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

std::pair<int, int> rootSize(const std::string& display) {
    const std::string info = output("xwininfo -display " + display + " -root");
    std::smatch width, height;
    static const std::regex w(R"(Width: (\d+))"), h(R"(Height: (\d+))");
    if (!std::regex_search(info, width, w) || !std::regex_search(info, height, h)) {
        return {0, 0};
    }
    return {std::stoi(width[1]), std::stoi(height[1])};
}

// Starts the program with only the given display to talk to and a home of its own.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& display, const TempDir& home,
                   const std::string& stdoutFile = "") {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_RUNTIME_DIR") {
            env.push_back(variable);
        }
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("HOME=" + home.path());
    env.push_back("XDG_CONFIG_HOME=" + home / "config");
    env.push_back("XDG_RUNTIME_DIR=" + home / "runtime");
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) {
            cargv.push_back(a.data());
        }
        cargv.push_back(nullptr);
        for (auto& e : env) {
            cenv.push_back(e.data());
        }
        cenv.push_back(nullptr);
        if (!stdoutFile.empty() && std::freopen(stdoutFile.c_str(), "w", stdout) == nullptr) {
            ::_exit(126);
        }
        ::execve(program.c_str(), cargv.data(), cenv.data());
        ::_exit(127);
    }
    return pid;
}

std::string item(const std::string& command, const std::string& delay) {
    // Eight lines: target, working folder, parameter, delay, max, min, wait, priority.
    return command + "\r\n\r\n\r\n" + delay + "\r\n\r\n\r\n\r\nNormal\r\n";
}

struct DisplayCase {
    const char* name;
    const char* options; // lines of the [Options] section in Tasklane.ini
    int height;          // of the progress window; 0 = no window at all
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
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "no X server";
    TempDir temp;
    const std::string program = temp / "tasklane";
    copyProgramTo(temp);
    if (*GetParam().options != 0) {
        writeFile(temp / "Tasklane.ini", std::string("[Options]\r\n") + GetParam().options);
    }
    writeFile(temp / "run.tln", "Tasklane 3.0\r\n" + item("MakeDir " + temp / "first", "2500") +
                                    item("MakeDir " + temp / "second", ""));

    const pid_t pid = startProgram(program, {"-execute", temp / "run.tln"}, x.display(), temp);
    ASSERT_GT(pid, 0);
    std::optional<ProgressWindow> seen;
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the run did not end";
        }
        if (!seen) {
            if (auto window = findProgressWindow(x.display(), pid); window && window->viewable) {
                seen = window;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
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
    // Centred in the work area, which is the whole screen without a window manager.
    const auto [rootWidth, rootHeight] = rootSize(x.display());
    EXPECT_EQ(seen->left, (rootWidth - 524) / 2);
    EXPECT_EQ(seen->top, (rootHeight - GetParam().height) / 2);
    EXPECT_NE(seen->properties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos);
    EXPECT_NE(seen->properties.find("_NET_WM_STATE_ABOVE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExecuteOnDisplay,
                         ::testing::Values(DisplayCase{"WithMessages", "", 210},
                                           DisplayCase{"WithoutMessages", "ShowMess=0\r\n", 72},
                                           DisplayCase{"WithoutProgress", "ShowProgress=0\r\n", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

int waitForExit(pid_t pid) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecuteWithStaleDisplay, RunsHeadlessInsteadOfFailing) {
    TempDir temp;
    const std::string program = temp / "tasklane";
    copyProgramTo(temp);
    writeFile(temp / "run.tln", "Tasklane 3.0\r\n" + item("MakeDir " + temp / "made", ""));
    // A display number nothing listens on.
    std::string display = ":217";
    while (std::filesystem::exists("/tmp/.X11-unix/X" + display.substr(1))) {
        display = ":" + std::to_string(std::stoi(display.substr(1)) + 1);
    }
    const pid_t pid =
        startProgram(program, {"-execute", temp / "run.tln"}, display, temp, temp / "out.txt");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForExit(pid), 0);
    EXPECT_TRUE(std::filesystem::is_directory(temp / "made"));
    EXPECT_EQ(readFile(temp / "out.txt"), "Creating Directory " + temp / "made" + "...\n");
}

} // namespace
