/*
 * Tests EndProcess, the window list and FindMainWindow against a private X server, once bare and
 * once with openbox. Each test starts a copy of a helper under a unique name, so a look-up by that
 * name reaches only it. The helper prints ready once its windows are up, then writes to a record
 * file how it was asked to end: "delete" and the window's name, or SIGTERM. The tests check which
 * window was asked to close, or that SIGTERM came instead, and that the helper exited with status
 * 0. Two further tests cover a run with no display and display errors inside a DesktopSession.
 */
#include "platform/desktop.h"
#include "process/xserver.h"
#include "run/processkill.h"
#include "run/windowutils.h"
#include "support/childprocess.h"
#include "support/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// A timeout gives nullopt and so counts as false, the same as a signal or a non-zero exit.
bool endedNormally(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// Builds a fresh TWindowList on every call and keeps, in list order, the windows whose ProcessID
// equals pid.
std::vector<TWindowObject> windowsOf(pid_t pid) {
    const TWindowList list;
    std::vector<TWindowObject> windows;
    for (int i = 0; i < list.Count(); ++i) {
        // The pid is compared as the unsigned 32-bit value that ProcessID holds.
        if (list.GetWindow(i).ProcessID == static_cast<std::uint32_t>(pid)) {
            windows.push_back(list.GetWindow(i));
        }
    }
    return windows;
}

enum class Desktop { Bare, Managed };

// gtest calls this overload to print the parameter in failure messages.
void PrintTo(Desktop desktop, std::ostream* out) {
    *out << (desktop == Desktop::Bare ? "no window manager" : "openbox");
}

// This gives the suffix of each instantiated test's name.
std::string desktopName(const ::testing::TestParamInfo<Desktop>& info) {
    return info.param == Desktop::Bare ? "WithoutWindowManager" : "WithOpenbox";
}

} // namespace

// Each test gets an X server of its own, once without and once with a window manager: the
// program's windows are direct children of the root in the first case and sit in the
// manager's frames in the second, and the close request goes by different routes.
class EndProcessOnX : public ::testing::TestWithParam<Desktop> {
  protected:
    void SetUp() override {
        server_ = std::make_unique<XServer>(GetParam() == Desktop::Managed);
        ASSERT_FALSE(server_->display().empty()) << server_->error();
        // Eight random letters make the name unique, so EndProcess, which looks up by name, cannot
        // reach another test's helper or any other program.
        name_ = "TlWin" + uniqueLetters(8);
        program_ = copyHelper(dir_, "tl_xwindow", name_);
        // The helper writes into this file how it was asked to end.
        record_ = (dir_ / "record");
    }
    // The server is stopped here, before the fixture's members, including dir_, are destroyed.
    void TearDown() override { server_.reset(); }

    // Starts the window helper with these windows and waits until they are shown.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& windows) {
        // The helper takes the record path first, then one spec per window.
        std::vector<std::string> args{record_};
        args.insert(args.end(), windows.begin(), windows.end());
        auto child = std::make_unique<ChildProcess>(program_, args);
        // This is EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function
        // that returns a value. A failed start is therefore reported and the child is returned
        // anyway.
        EXPECT_EQ(child->readLine(20s), "ready") << "the window helper did not start";
        return child;
    }

    std::string recorded() const { return readFile(record_); }

    TempDir dir_;
    std::unique_ptr<XServer> server_;
    std::string name_;
    std::string program_;
    std::string record_;
};

TEST_P(EndProcessOnX, WindowListDescribesTheProgramsWindow) {
    auto helper = start({"name=main,delete,mapped"});
    {
        const platform::DesktopSession session;
        // The session must see a window manager exactly in the Managed case.
        EXPECT_EQ(session.windowManagerRunning(), GetParam() == Desktop::Managed);
    }
    const auto windows = windowsOf(helper->pid());
    ASSERT_EQ(windows.size(), 1u);
    const TWindowObject& window = windows[0];
    EXPECT_NE(window.Handle, 0u);
    EXPECT_TRUE(window.IsVisible);
    EXPECT_TRUE(window.IsEnabled);
    EXPECT_FALSE(window.IsMinimized);
    // The size is 200 by 100 in both cases.
    EXPECT_EQ(window.Right - window.Left, 200);
    EXPECT_EQ(window.Bottom - window.Top, 100);
    // Only without a manager is the position exact, because a manager may place or frame the
    // window elsewhere.
    if (GetParam() == Desktop::Bare) {
        EXPECT_EQ(window.Left, 10);
        EXPECT_EQ(window.Top, 20);
    }
    const TMainWindowInfo main = FindMainWindow(static_cast<std::uint32_t>(helper->pid()));
    EXPECT_TRUE(main.Found);
    EXPECT_EQ(main.Handle, window.Handle);
    // The test process has no windows, so no main window is found for it.
    EXPECT_FALSE(FindMainWindow(static_cast<std::uint32_t>(::getpid())).Found);
}

TEST_P(EndProcessOnX, ClosesTheWindowAndTheProgramEnds) {
    auto helper = start({"name=main,delete,mapped"});
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    // The record shows the close request reached the window named main, and that no signal was
    // needed.
    EXPECT_EQ(recorded(), "delete main\n");
}

TEST_P(EndProcessOnX, WindowWithoutDeleteProtocolIsNotChosen) {
    // The window that lacks WM_DELETE_WINDOW is created last, on top of the other one.
    auto helper = start({"name=closable,delete,mapped", "name=plain,nodelete,mapped"});
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    // Only the window that takes WM_DELETE_WINDOW is asked, even though the other one is on top.
    EXPECT_EQ(recorded(), "delete closable\n");
}

TEST_P(EndProcessOnX, ProgramWhoseOnlyWindowLacksDeleteProtocolGetsSigterm) {
    auto helper = start({"name=plain,nodelete,mapped"});
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    // No window takes the request, so EndProcess falls back to SIGTERM, which the helper records
    // before exiting with status 0.
    EXPECT_EQ(recorded(), "SIGTERM\n");
}

TEST_P(EndProcessOnX, MainWindowGoesBeforeAToolWindowAboveIt) {
    auto helper = start({"name=main,delete,mapped", "name=tool,delete,mapped,type=utility"});
    const auto windows = windowsOf(helper->pid());
    ASSERT_EQ(windows.size(), 2u);
    // The tool window, made last, is on top and so listed first; the main window is chosen.
    EXPECT_EQ(FindMainWindow(static_cast<std::uint32_t>(helper->pid())).Handle, windows[1].Handle);
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    EXPECT_EQ(recorded(), "delete main\n");
}

// Only normal windows and dialogs are asked to close: a utility window, even a titled one that
// takes the request, is not the program's window to close, so the program gets SIGTERM.
TEST_P(EndProcessOnX, UtilityWindowIsNeverAsked) {
    auto helper = start({"name=tool,delete,mapped,type=utility"});
    // A lone utility window gives no main window.
    EXPECT_FALSE(FindMainWindow(static_cast<std::uint32_t>(helper->pid())).Found);
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    EXPECT_EQ(recorded(), "SIGTERM\n");
}

TEST_P(EndProcessOnX, HiddenWindowIsNotAsked) {
    auto helper = start({"name=hidden,delete,hidden"});
    const auto windows = windowsOf(helper->pid());
    ASSERT_EQ(windows.size(), 1u);
    // The hidden window is still listed, but it is not visible, so the program gets SIGTERM.
    EXPECT_FALSE(windows[0].IsVisible);
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(helper->waitExit(20s)));
    EXPECT_EQ(recorded(), "SIGTERM\n");
}

TEST_P(EndProcessOnX, WindowlessProgramGetsSigterm) {
    const std::string waiterName = "TlNoWin" + uniqueLetters(8);
    // tl_waiter opens no window, yet it still prints ready and records how it ends.
    ChildProcess waiter(copyHelper(dir_, "tl_waiter", waiterName), {record_});
    ASSERT_EQ(waiter.readLine(10s), "ready");
    EXPECT_TRUE(EndProcess(waiterName));
    EXPECT_TRUE(endedNormally(waiter.waitExit(20s)));
    EXPECT_EQ(recorded(), "SIGTERM\n");
}

TEST_P(EndProcessOnX, OnlyTheFirstInstanceIsAsked) {
    auto a = start({"name=main,delete,mapped"});
    auto b = start({"name=main,delete,mapped"});
    // The lower pid is taken as the first instance, the one EndProcess is expected to ask.
    ChildProcess& first = a->pid() < b->pid() ? *a : *b;
    ChildProcess& second = a->pid() < b->pid() ? *b : *a;
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_TRUE(endedNormally(first.waitExit(20s)));
    // The other instance must still run; its ChildProcess kills and reaps it when the test ends.
    EXPECT_TRUE(second.running());
}

TEST_P(EndProcessOnX, NothingFoundIsFalse) {
    // A name that no process has gives false.
    EXPECT_FALSE(EndProcess("TlNoSuchProgram" + uniqueLetters(10)));
}

// Every EndProcessOnX test runs twice, named WithoutWindowManager and WithOpenbox.
INSTANTIATE_TEST_SUITE_P(Desktops, EndProcessOnX,
                         ::testing::Values(Desktop::Bare, Desktop::Managed), desktopName);

// Only a window manager minimises windows.
TEST(EndProcessWithWindowManager, MinimisedWindowIsListedAndClosed) {
    // This test needs a window manager, so it is not part of the parameterised suite.
    XServer server(true);
    ASSERT_FALSE(server.display().empty()) << server.error();
    TempDir dir;
    const std::string name = "TlIcon" + uniqueLetters(8);
    ChildProcess helper(copyHelper(dir, "tl_xwindow", name),
                        {(dir / "record"), "name=iconic,delete,iconic"});
    ASSERT_EQ(helper.readLine(20s), "ready");
    const auto windows = windowsOf(helper.pid());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows[0].IsMinimized);
    // A minimised window still counts as visible, and it is asked to close like a shown one.
    EXPECT_TRUE(windows[0].IsVisible);
    EXPECT_TRUE(EndProcess(name));
    EXPECT_TRUE(endedNormally(helper.waitExit(20s)));
    EXPECT_EQ(readFile((dir / "record")), "delete iconic\n");
}

TEST(EndProcessWithoutDisplay, ProgramGetsSigterm) {
    // DISPLAY is removed for this scope only, so the window list has no display and EndProcess can
    // only signal.
    const ScopedEnv noDisplay("DISPLAY", std::nullopt);
    TempDir dir;
    const std::string name = "TlHeadless" + uniqueLetters(8);
    ChildProcess waiter(copyHelper(dir, "tl_waiter", name), {(dir / "record")});
    ASSERT_EQ(waiter.readLine(10s), "ready");
    EXPECT_EQ(TWindowList().Count(), 0);
    EXPECT_FALSE(TWindowList().HasDisplay());
    EXPECT_TRUE(EndProcess(name));
    EXPECT_TRUE(endedNormally(waiter.waitExit(20s)));
    EXPECT_EQ(readFile((dir / "record")), "SIGTERM\n");
}

// Errors of the display end a call, never the program.
TEST(DesktopSession, DisplayErrorsNeverEndTheProgram) {
    auto server = std::make_unique<XServer>(false);
    ASSERT_FALSE(server->display().empty()) << server->error();
    const platform::DesktopSession session;
    ASSERT_TRUE(session.isOpen());
    // No window has this handle, so the X calls on it fail on the server.
    const platform::WindowHandle noSuchWindow = 0x1fffff0;
    EXPECT_FALSE(session.traits(noSuchWindow).acceptsCloseRequest);
    EXPECT_FALSE(session.requestClose(noSuchWindow));
    // After those errors the session is still open and usable.
    EXPECT_TRUE(session.isOpen());

    server.reset(); // the display goes away under the open session
    // With the display gone, each call gives an empty or false result and the session reports
    // itself closed.
    EXPECT_TRUE(session.topLevelWindows().empty());
    EXPECT_FALSE(session.isOpen());
    EXPECT_FALSE(session.requestClose(noSuchWindow));
}
