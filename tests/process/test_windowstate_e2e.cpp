// "Run" items with Max or Min through the whole program: tasklane -execute on an X server of the
// test's own, with openbox and without a window manager. The started program shows its window
// only after a delay, so a run without Wait has ended by the time the window appears.
#include "process/scriptrun.h"
#include "process/xserver.h"
#include "process/xwindowlook.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The window appears this long after the program starts: well after a run without Wait ends.
constexpr int LateWindowMs = 3000;
// With Wait the run is still going when the window appears anyway.
constexpr int SoonWindowMs = 300;

// Processes that have become our children by adoption, by the kernel's short name (15
// characters at most), ended ones not yet reaped included.
std::vector<pid_t> adoptedChildren(const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = readFile(entry.path() / "stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        int parent = 0;
        char state = 0;
        if (open == std::string::npos || close == std::string::npos ||
            std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) {
            continue;
        }
        if (parent == ::getpid() && stat.substr(open + 1, close - open - 1) == name.substr(0, 15)) {
            found.push_back(std::stoi(pid));
        }
    }
    return found;
}

bool endedWithZero(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Polls the window until `wanted` holds; its last look (nothing when it never appeared).
template <typename Wanted>
std::optional<WindowLook> lookUntil(const std::string& title, Wanted wanted,
                                    std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<WindowLook> look;
    while (std::chrono::steady_clock::now() < end) {
        look = lookAtWindow(title);
        if (look && wanted(*look)) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return look;
}

std::string describe(const std::optional<WindowLook>& look) {
    if (!look) {
        return "no window";
    }
    return "WM_STATE " + std::to_string(look->wmState) + ", maximised " +
           std::to_string(look->maximizedVert) + std::to_string(look->maximizedHorz) + ", hidden " +
           std::to_string(look->hidden) + ", at " + std::to_string(look->x) + "," +
           std::to_string(look->y) + " " + std::to_string(look->width) + "x" +
           std::to_string(look->height);
}

bool maximizedByManager(const WindowLook& look) {
    return look.wmState == 1 && look.maximizedVert && look.maximizedHorz;
}

bool iconifiedByManager(const WindowLook& look) {
    return look.wmState == 3 && look.hidden;
}

} // namespace

// The watcher Tasklane leaves behind, and the programs a finished run leaves running, are
// adopted by this test (a "subreaper"), which can so see them end and reap them.
class WindowStateRun : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    // Whatever a failed case left: once the run and the display are gone, the programs end too
    // and every child left is one adopted here.
    void TearDown() override {
        tasklane_.reset();
        server_.reset();
        const auto end = std::chrono::steady_clock::now() + 15s;
        int status = 0;
        while (std::chrono::steady_clock::now() < end && ::waitpid(-1, &status, WNOHANG) >= 0) {
            std::this_thread::sleep_for(10ms);
        }
    }

    void startServer(bool withWindowManager) {
        server_ = std::make_unique<XServer>(withWindowManager);
        ASSERT_FALSE(server_->display().empty()) << server_->error();
    }

    // The window helper's arguments for windows with these descriptions.
    std::string helperArguments(const std::vector<std::string>& windows) const {
        std::string arguments = "'" + dir_ / "record" + "'";
        for (const auto& window : windows) {
            arguments += " " + window;
        }
        return arguments;
    }

    // Runs the script to its end (a run without Wait) and checks that no window of `title` was
    // there yet, so that only what Tasklane left behind can still act on it.
    void runBeforeTheWindowAppears(const std::vector<ItemFields>& items, const std::string& title,
                                   const Environment& env = {}) {
        writeScript(dir_ / "run.tln", items);
        tasklane_ = startTasklane(dir_ / "run.tln", server_->display(), env);
        ASSERT_TRUE(endedWithZero(tasklane_->waitExit(30s))) << "the run did not end";
        ASSERT_FALSE(lookAtWindow(title).has_value())
            << "the window was there before the run ended: the test proves nothing";
    }

    // The one watcher the run left behind ends within a few seconds, as soon as its window is
    // handled, the program has ended or its time is up.
    void expectTheWatcherEnds(std::chrono::milliseconds limit = 5s) {
        const auto watchers = adoptedChildren("tasklane-windowstate");
        ASSERT_EQ(watchers.size(), 1u);
        EXPECT_TRUE(endedWithZero(waitForChild(watchers[0], limit)))
            << "the watcher is still there";
    }

    // Ends an adopted program and reaps it.
    static void endAdopted(pid_t pid) {
        ASSERT_GT(pid, 0);
        ::kill(pid, SIGTERM);
        EXPECT_TRUE(waitForChild(pid, 10s).has_value());
    }

    TempDir dir_;
    std::unique_ptr<XServer> server_;
    // Kept to the end: the started program writes to the output it inherited from the run.
    std::unique_ptr<ChildProcess> tasklane_;
    const std::string title_ = "TlState" + uniqueLetters(8);
};

// ---- the state of the first window: with and without a window manager, with and without Wait --

enum class Expect { Maximized, Iconified, FillsTheScreen, Unchanged };

struct StateCase {
    const char* name;
    bool windowManager;
    bool max, min, wait;
    Expect expect;
};
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class FirstWindow : public WindowStateRun, public ::testing::WithParamInterface<StateCase> {};

TEST_P(FirstWindow, ShowsAsTheItemAsks) {
    const StateCase& c = GetParam();
    startServer(c.windowManager);
    const std::string window = "name=" + title_ + ",delete,mapped,after=" +
                               std::to_string(c.wait ? SoonWindowMs : LateWindowMs);
    const ItemFields item{.command = "Run",
                          .filename = copyHelper(dir_, "tl_xwindow", title_),
                          .parameter = helperArguments({window}),
                          .max = c.max,
                          .min = c.min,
                          .wait = c.wait};
    if (c.wait) {
        writeScript(dir_ / "run.tln", {item});
        tasklane_ = startTasklane(dir_ / "run.tln", server_->display());
    } else {
        runBeforeTheWindowAppears({item}, title_);
    }

    std::optional<WindowLook> look;
    switch (c.expect) {
    case Expect::Maximized:
        look = lookUntil(title_, maximizedByManager);
        ASSERT_TRUE(look && maximizedByManager(*look)) << describe(look);
        break;
    case Expect::Iconified:
        look = lookUntil(title_, iconifiedByManager);
        ASSERT_TRUE(look && iconifiedByManager(*look)) << describe(look);
        break;
    case Expect::FillsTheScreen:
        look = lookUntil(title_, [](const WindowLook& l) { return l.width == 1024; });
        ASSERT_TRUE(look) << "no window";
        EXPECT_EQ(describe(look), "WM_STATE -1, maximised 00, hidden 0, at 0,0 1024x768");
        break;
    case Expect::Unchanged:
        // Nothing minimises a window without a window manager: the watcher gives up at once,
        // and the window keeps its own place and size.
        look = lookUntil(title_, [](const WindowLook& l) { return l.viewable; });
        ASSERT_TRUE(look) << "no window";
        expectTheWatcherEnds();
        look = lookAtWindow(title_);
        EXPECT_EQ(describe(look), "WM_STATE -1, maximised 00, hidden 0, at 10,20 200x100");
        break;
    }
    if (c.expect != Expect::Unchanged) {
        expectTheWatcherEnds();
    }
    if (c.wait) {
        EXPECT_FALSE(tasklane_->waitExit(0ms).has_value()) << "the run did not wait";
        ::kill(look->pid, SIGTERM); // it ends with 0, and so does the wait
        EXPECT_TRUE(endedWithZero(tasklane_->waitExit(30s)));
    } else {
        endAdopted(look->pid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FirstWindow,
    ::testing::Values(StateCase{"OpenboxMax", true, true, false, false, Expect::Maximized},
                      StateCase{"OpenboxMaxWait", true, true, false, true, Expect::Maximized},
                      StateCase{"OpenboxMin", true, false, true, false, Expect::Iconified},
                      StateCase{"OpenboxMinWait", true, false, true, true, Expect::Iconified},
                      StateCase{"OpenboxMaxAndMin", true, true, true, false, Expect::Maximized},
                      StateCase{"BareMax", false, true, false, false, Expect::FillsTheScreen},
                      StateCase{"BareMaxWait", false, true, false, true, Expect::FillsTheScreen},
                      StateCase{"BareMin", false, false, true, false, Expect::Unchanged}),
    [](const ::testing::TestParamInfo<StateCase>& p) { return std::string(p.param.name); });

// ---- which window, whose window ----

TEST_F(WindowStateRun, OnlyTheFirstNormalWindowIsMaximized) {
    startServer(true);
    const std::string after = std::to_string(LateWindowMs);
    const std::string later = std::to_string(LateWindowMs + 300);
    const std::string last = std::to_string(LateWindowMs + 600);
    const std::string arguments =
        helperArguments({"name=" + title_ + "tool,delete,mapped,type=utility,after=" + after,
                         "name=" + title_ + ",delete,mapped,after=" + later,
                         "name=" + title_ + "second,delete,mapped,after=" + last});
    runBeforeTheWindowAppears({{.command = "Run",
                                .filename = copyHelper(dir_, "tl_xwindow", title_),
                                .parameter = arguments,
                                .max = true,
                                .min = false,
                                .wait = false}},
                              title_ + "tool");

    const auto main = lookUntil(title_, maximizedByManager);
    ASSERT_TRUE(main && maximizedByManager(*main)) << describe(main);
    const auto managed = [](const WindowLook& l) { return l.wmState == 1; };
    const auto tool = lookUntil(title_ + "tool", managed);
    const auto second = lookUntil(title_ + "second", managed);
    EXPECT_TRUE(tool && !tool->maximizedVert && !tool->maximizedHorz) << describe(tool);
    EXPECT_TRUE(second && !second->maximizedVert && !second->maximizedHorz) << describe(second);
    expectTheWatcherEnds();
    endAdopted(main->pid);
}

// The window belongs to a process the started program started (here through `timeout`, which
// runs its command as a child and waits for it).
TEST_F(WindowStateRun, WindowOfAProgramTheStartedOneStartsIsIconified) {
    startServer(true);
    const std::string arguments =
        "30 '" + copyHelper(dir_, "tl_xwindow", title_) + "' " +
        helperArguments(
            {"name=" + title_ + ",delete,mapped,after=" + std::to_string(LateWindowMs)});
    runBeforeTheWindowAppears({{.command = "Run",
                                .filename = "/usr/bin/timeout",
                                .parameter = arguments,
                                .max = false,
                                .min = true,
                                .wait = false}},
                              title_);

    const auto look = lookUntil(title_, iconifiedByManager);
    ASSERT_TRUE(look && iconifiedByManager(*look)) << describe(look);
    expectTheWatcherEnds();
    const auto timeouts = adoptedChildren("timeout");
    ASSERT_EQ(timeouts.size(), 1u);
    ::kill(look->pid, SIGTERM); // timeout ends with its command
    EXPECT_TRUE(waitForChild(timeouts[0], 10s).has_value());
}

// ---- nothing is left behind, nothing waits ----

TEST_F(WindowStateRun, ProgramThatEndsWithoutAWindowLeavesNoWatcher) {
    startServer(true);
    runBeforeTheWindowAppears({{.command = "Run",
                                .filename = "/bin/true",
                                .parameter = "",
                                .max = true,
                                .min = false,
                                .wait = false}},
                              title_);
    // Well before its time is up.
    expectTheWatcherEnds(5s);
    for (pid_t unreaped : adoptedChildren("true")) {
        waitForChild(unreaped, 1s);
    }
}

TEST_F(WindowStateRun, WatcherGivesUpWhenNoWindowAppearsInTime) {
    startServer(true);
    const std::string program = copyHelper(dir_, "tl_xwindow", title_);
    runBeforeTheWindowAppears(
        {{.command = "Run",
          .filename = program,
          .parameter = helperArguments({"name=" + title_ + "hidden,delete,hidden"}),
          .max = true,
          .min = false,
          .wait = false}},
        title_, {{"TASKLANE_FIRST_WINDOW_WAIT_MS", "1000"}});
    // A second after the start, with room for a slow machine (the limit otherwise is ten).
    expectTheWatcherEnds(8s);
    const auto programs = adoptedChildren(title_);
    ASSERT_EQ(programs.size(), 1u);
    endAdopted(programs[0]);
}
