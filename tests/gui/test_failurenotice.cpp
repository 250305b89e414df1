// A failed run that nobody saw reaches the user as a desktop notification: the program run as a
// log-in or a scheduled job runs it (standard error on a pipe), on a session bus of the test's own
// with a notification service written for the tests (tl_notifylistener), whose action opens the
// run history window at that run on an X server.
#include "process/xserver.h"
#include "support/batchitems.h"
#include "support/childprocess.h"
#include "support/externaltools.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/terminalrun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The processes whose command line holds every one of `parts` (arguments, whole).
std::size_t processesWith(const std::vector<std::string>& parts) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string line = fileText(entry.path() / "cmdline");
        bool all = !line.empty();
        for (const std::string& part : parts) {
            all = all && line.find(std::string(1, '\0') + part + '\0') != std::string::npos;
        }
        count += all ? 1 : 0;
    }
    return count;
}

// Polls `done` every 50 ms until it is true or `timeout` has passed; its last answer.
template <typename Check> bool waitFor(Check done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A session bus of the test's own: only the test's service is on it, none is started on demand.
class SessionBus {
  public:
    explicit SessionBus(const TempDir& dir) {
        const std::string config = dir / "bus.conf";
        writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:dir=" +
                              dir.path() +
                              "</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n");
        // Its standard error is kept from the test's output (a warning about its descriptor
        // limit where it may not raise it).
        daemon_ = std::make_unique<ChildProcess>(
            toolPath("dbus-daemon"),
            std::vector<std::string>{"--config-file=" + config, "--nofork", "--print-address=1"},
            ChildProcess::Options{.captureStderr = true});
        address_ = daemon_->readLine(20s).value_or("");
    }
    const std::string& address() const { return address_; }
    // Ends the bus, as the end of a session does.
    void end() { daemon_.reset(); }

  private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

// The log of the one notice of the failed run of backup.tln at `path`.
std::string failedNotice(const std::string& path, const std::string& actions);

class Notice : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().empty()) << "the session bus did not start";
        fs::copy_file(TASKLANE_BINARY, program());
        fs::copy_file(TASKLANE_WINDOWS_MODULE, dir / "libtasklane-windows.so");
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        env = headlessEnvironment();
        env["HOME"] = dir / "home";
        env["XDG_CONFIG_HOME"] = dir / "home/config";
        env["XDG_STATE_HOME"] = dir / "state";
        env["XDG_RUNTIME_DIR"] = dir / "runtime"; // no bus of the user's there
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        writeFile(failing, scriptTextOf({{.command = "MakeDir", .filename = dir / "made"},
                                         {.command = "Rename",
                                          .filename = dir / "missing",
                                          .parameter = dir / "other"}}));
        writeFile(good, scriptTextOf({{.command = "MakeDir", .filename = dir / "good"}}));
    }

    std::string program() const { return dir / "tasklane"; }
    // Standard output and error on pipes, as at log-in or from a scheduled job.
    ProcessResult run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {program()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runToEnd(argv, env);
    }
    void startService(const std::string& answerFile = {}) {
        std::vector<std::string> args = {log};
        if (!answerFile.empty()) {
            args.push_back(answerFile);
        }
        service = std::make_unique<ChildProcess>(
            std::string(TASKLANE_TEST_HELPERS) + "/tl_notifylistener", args,
            ChildProcess::Options{.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}});
        ASSERT_TRUE(service->readUntilLine("ready", 20s))
            << "the notification service did not start";
    }
    // The service's log once it holds `count` notifications (or after 30 s), and a moment later,
    // so that one more would be there too.
    std::string logOf(std::size_t count) {
        waitFor([&] { return countOf(fileText(log), "notify ") >= count; }, 30s);
        std::this_thread::sleep_for(500ms);
        return fileText(log);
    }
    // A failed run on that display, with a service that answers through `answer`: it is told,
    // and its notice offers the action.
    void failedRunNoticedOn(const XServer& x, const std::string& answer) {
        env["DISPLAY"] = x.display();
        writeFile(dir / "Tasklane.ini", "[Options]\r\nShowProgress=0\r\n");
        startService(answer);
        EXPECT_EQ(run({"-execute", failing}).exitCode, 0);
        EXPECT_EQ(logOf(1), failedNotice(failing, " default=Show the run in the history"));
    }
    bool helperGone() {
        return waitFor([&] { return processesWith({"--notify-failure", failing}) == 0; }, 20s);
    }

    TempDir dir;
    SessionBus bus{dir};
    Environment env;
    std::unique_ptr<ChildProcess> service;
    const std::string log = dir / "notifications.log";
    const std::string failing = dir / "backup.tln";
    const std::string good = dir / "good.tln";
};

std::string failedNotice(const std::string& path, const std::string& actions) {
    return "notify 1\napp Tasklane\nsummary Tasklane: 1 of 2 items failed in backup.tln\n"
           "body Failed: row 2\\n" +
           path + "\nactions" + actions + "\n";
}

std::string notLoadedNotice(const std::string& path) {
    return "notify 1\napp Tasklane\nsummary Tasklane: gone.tln could not be loaded\n"
           "body Batchfile not found!\\n" +
           path + "\nactions\n";
}

struct WitnessCase {
    const char* name;
    const char* script; // "failing", "good" or "gone"
    bool terminal;      // standard output and error on a terminal
    bool notified;
};

void PrintTo(const WitnessCase& c, std::ostream* os) {
    *os << c.name;
}

class Witnesses : public Notice, public ::testing::WithParamInterface<WitnessCase> {};

// A run without a display or terminal whose item failed, or whose script could not be found, is
// told once; a good run and a run on a terminal are not. After a run that tells nothing, a run of
// a missing script follows, whose notice must then be the only one.
TEST_P(Witnesses, OnlyAFailureNobodySawIsTold) {
    startService();
    const std::string gone = dir / "gone.tln";
    const std::string script = std::string(GetParam().script) == "failing" ? failing
                               : std::string(GetParam().script) == "good"  ? good
                                                                           : gone;
    if (GetParam().terminal) {
        runOnTerminal({program(), "-execute", script}, env);
    } else {
        const auto started = std::chrono::steady_clock::now();
        const ProcessResult result = run({"-execute", script});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    }
    if (!GetParam().notified) {
        run({"-execute", gone});
        EXPECT_EQ(logOf(1), notLoadedNotice(gone));
        return;
    }
    EXPECT_EQ(logOf(1), script == failing ? failedNotice(failing, "") : notLoadedNotice(gone));
}

INSTANTIATE_TEST_SUITE_P(Runs, Witnesses,
                         ::testing::Values(WitnessCase{"itemFailed", "failing", false, true},
                                           WitnessCase{"scriptNotFound", "gone", false, true},
                                           WitnessCase{"succeeded", "good", false, false},
                                           WitnessCase{"failedOnATerminal", "failing", true,
                                                       false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct BusCase {
    const char* name;
    bool busRuns; // a bus without a notification service; else an address where none listens
};

class NoService : public Notice, public ::testing::WithParamInterface<BusCase> {};

// Without a notification service the failed run ends as before, says nothing more, and the
// helper ends at once too.
TEST_P(NoService, TheRunEndsAtOnceWithoutAWord) {
    if (!GetParam().busRuns) {
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (dir / "no-bus-here");
    }
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result = run({"-execute", failing});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("Rename error!"), std::string::npos) << result.out;
    EXPECT_TRUE(helperGone());
}

INSTANTIATE_TEST_SUITE_P(Buses, NoService,
                         ::testing::Values(BusCase{"busWithoutService", true},
                                           BusCase{"noBus", false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct GoneCase {
    const char* name;
    bool busEnds; // else the notification service leaves the bus
};

class NothingToAnswer : public Notice, public ::testing::WithParamInterface<GoneCase> {};

// A notice nobody can answer any more ends the helper's wait: the service that holds it left the
// bus, or the bus itself ended with the session.
TEST_P(NothingToAnswer, TheHelperEndsWhenTheServiceOrTheBusIsGone) {
    startService();
    EXPECT_EQ(run({"-execute", failing}).exitCode, 0);
    EXPECT_EQ(logOf(1), failedNotice(failing, ""));
    EXPECT_EQ(processesWith({"--notify-failure", failing}), 1u);
    if (GetParam().busEnds) {
        bus.end();
    } else {
        service.reset();
    }
    EXPECT_TRUE(helperGone());
}

INSTANTIATE_TEST_SUITE_P(Gone, NothingToAnswer,
                         ::testing::Values(GoneCase{"serviceLeaves", false},
                                           GoneCase{"busEnds", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// On a display the notice offers its action; the user dismissing the notice ends the helper.
TEST_F(Notice, DismissingTheNoticeEndsTheHelper) {
    const XServer x(false);
    ASSERT_FALSE(x.display().empty()) << x.error();
    const std::string answer = dir / "answer";
    failedRunNoticedOn(x, answer);
    EXPECT_EQ(processesWith({"--notify-failure", failing}), 1u);
    writeFile(answer, "close");
    EXPECT_TRUE(helperGone());
}

// The action opens the run history window at the failed run, though a newer run came after it;
// Ctrl+C there copies that run, and closing the window ends the helper.
TEST_F(Notice, TheActionOpensTheHistoryAtThatRun) {
    const XServer x(true);
    ASSERT_FALSE(x.display().empty()) << x.error();
    const std::string answer = dir / "answer";
    failedRunNoticedOn(x, answer);
    EXPECT_EQ(run({"-execute", good}).exitCode, 0); // the newest run, chosen by default

    writeFile(answer, "action default");
    const std::string xdotool = toolPath("xdotool");
    std::string window;
    ASSERT_TRUE(waitFor(
        [&] {
            window = runToEnd({xdotool, "search", "--name", "^Tasklane - Run history$"}).out;
            return !window.empty();
        },
        30s))
        << "no history window";
    window = window.substr(0, window.find('\n'));
    EXPECT_EQ(countOf(fileText(log), "closed 1\n"), 1u) << "the notice stayed";

    runToEnd({xdotool, "windowactivate", "--sync", window});
    runToEnd({xdotool, "key", "--clearmodifiers", "ctrl+c"});
    std::string copied;
    waitFor(
        [&] {
            copied = runToEnd({toolPath("xclip"), "-o", "-selection", "clipboard"}).out;
            return !copied.empty();
        },
        10s);
    EXPECT_EQ(copied.substr(0, copied.find('\n') + 1), "Run 2: " + failing + "\n");
    EXPECT_NE(copied.find("Outcome: 1 of 2 items failed (row 2)\n"), std::string::npos) << copied;
    fs::create_directories(TASKLANE_SCREENSHOT_DIR);
    runToEnd({toolPath("import"), "-window", window,
              std::string(TASKLANE_SCREENSHOT_DIR) + "/notice_history_window.png"});

    runToEnd({xdotool, "key", "Escape"});
    EXPECT_TRUE(helperGone());
}

} // namespace
