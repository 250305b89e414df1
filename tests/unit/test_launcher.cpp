/*
 * Runs programs through LaunchProgram(target, working folder, parameter, priority word, max, min,
 * wait) and checks both what the started program saw and what came back. Most tests start a probe
 * that writes a record (arguments, folder, nice value, scheduling policy, pid) to the file named
 * in TASKLANE_PROBE_OUT, which the fixture points at its temporary folder. Others start a sleeper
 * that writes its pid and runs until killed. The fixture also installs its ConsolePump as the
 * global Pump for the test's life. Checks that could change this process's priority, identity or
 * signal handling run in a forked child through trueInChild.
 */
#include "common/consolepump.h"
#include "common/data.h"
#include "platform/console.h"
#include "process/xserver.h"
#include "process/xwindowlook.h"
#include "run/launcher.h"
#include "support/childprocess.h"
#include "support/launchsupport.h"
#include "support/sharedstate.h"
#include "support/threadwait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

using namespace launchtest;
using namespace std::chrono_literals;

namespace {

const std::string XWindowProgram = HelpersDir + "/tl_xwindow";

// Runs `check` in a forked child and tells whether it returned true there; the test process
// itself keeps its priority and identity.
bool trueInChild(const std::function<bool()>& check) {
    // The child runs check and leaves through _exit, which skips the exit handlers and stdio
    // flushing inherited from the test process. The parent blocks until the child ends.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // True only for a normal exit with status 0; a crash or a signal in the child counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Tried in a child, so a successful raise never changes this test process's own nice value.
bool mayRaiseNiceTo(int nice) {
    return trueInChild([nice] { return ::setpriority(PRIO_PROCESS, 0, nice) == 0; });
}

bool mayUseRoundRobin() {
    return trueInChild([] {
        sched_param param{};
        // The lowest round-robin priority is enough to tell whether the policy is allowed at all.
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        return ::sched_setscheduler(0, SCHED_RR, &param) == 0;
    });
}

int currentNice() {
    // getpriority may return -1 as a real value, so errno is cleared before the call.
    errno = 0;
    return ::getpriority(PRIO_PROCESS, 0);
}

// Shared state, the console pump and the probe's record file, fresh for every test.
class LaunchTest : public testing::Test {
  protected:
    // The probe's record file is set through the environment for the fixture's life. The global
    // Pump points at this fixture's pump until the destructor clears it.
    LaunchTest() : probeOut_("TASKLANE_PROBE_OUT", dir / "probe.out") { Pump = &pump; }
    ~LaunchTest() override { Pump = nullptr; }

    // Empty when the probe wrote no record, for instance because it never ran.
    std::optional<ProbeRecord> record() const { return readProbeRecord(dir / "probe.out"); }

    // Starts run_until_killed and returns the launcher's result and the sleeper's pid.
    std::pair<int, int> startSleeper(bool wait) {
        // The pid file path is quoted so it stays one word even if it holds blanks, as the Quoted
        // case shows.
        const int result = LaunchProgram(SleeperProgram, "", "'" + dir / "pid" + "'", "Normal",
                                         false, false, wait);
        // When the launch failed, no pid file is read, and 0 is given.
        return {result, result == -1 ? 0 : readPidFile(dir / "pid")};
    }

    SharedState state;
    TempDir dir;
    ConsolePump pump;

  private:
    ScopedEnv probeOut_;
};

// ---- arguments: the target first, then the Parameter's words, nothing interpreted ----

struct ParameterCase {
    const char* name;
    std::string parameter;
    std::vector<std::string> arguments;
};
// Lets googletest print a case by its name in messages instead of by its bytes.
void PrintTo(const ParameterCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class ParameterReachesProgram : public LaunchTest,
                                public testing::WithParamInterface<ParameterCase> {};

TEST_P(ParameterReachesProgram, AsPlainWords) {
    ASSERT_EQ(
        LaunchProgram(ProbeProgram, dir.path(), GetParam().parameter, "Normal", false, false, true),
        0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    std::vector<std::string> expected{ProbeProgram};
    expected.insert(expected.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(probe->args, expected);
    // A shell would have created or removed files here.
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

// Words with shell meaning arrive unchanged: "~;" stays one word, and "$HOME" is not expanded.
// Each case's name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, ParameterReachesProgram,
    testing::Values(ParameterCase{"Empty", "", {}},
                    ParameterCase{"Quoted", "-v 'a b' \"c d\" e\\ f", {"-v", "a b", "c d", "e f"}},
                    ParameterCase{"CommandSeparator",
                                  "; rm -rf ~; touch pwned",
                                  {";", "rm", "-rf", "~;", "touch", "pwned"}},
                    ParameterCase{"Substitutions",
                                  "$(touch pwned) `id` $HOME",
                                  {"$(touch", "pwned)", "`id`", "$HOME"}},
                    ParameterCase{"Redirection",
                                  "> out.txt | cat && touch pwned",
                                  {">", "out.txt", "|", "cat", "&&", "touch", "pwned"}}),
    [](const testing::TestParamInfo<ParameterCase>& p) { return std::string(p.param.name); });

TEST_F(LaunchTest, BlanksAroundTheTargetAreRemoved) {
    // Blanks and tabs around the target are trimmed, and the probe sees the bare path as its first
    // argument.
    ASSERT_EQ(LaunchProgram(" \t" + ProbeProgram + "  ", "", "x", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->args, (std::vector<std::string>{ProbeProgram, "x"}));
}

TEST_F(LaunchTest, TargetWithBlanksInItsPathNeedsNoQuotes) {
    std::filesystem::create_directory(dir / "my tools");
    const std::string program = dir / "my tools/probe copy";
    std::filesystem::copy_file(ProbeProgram, program);
    // Only the Parameter is split into words; the target is one path even with blanks in it.
    ASSERT_EQ(LaunchProgram(program, "", "one 'two three'", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->args, (std::vector<std::string>{program, "one", "two three"}));
}

TEST_F(LaunchTest, BareNameIsFoundOnPath) {
    // The first PATH entry does not exist, so the search must go past it. The program keeps the
    // bare name as its first argument.
    ScopedEnv path("PATH", dir / "nothing-here:" + HelpersDir + ":/usr/bin:/bin");
    ASSERT_EQ(LaunchProgram("launch_probe", "", "a", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->args, (std::vector<std::string>{"launch_probe", "a"}));
}

// ---- working folder ----

TEST_F(LaunchTest, StartsInTheWorkingFolder) {
    std::filesystem::create_directory(dir / "work place");
    ASSERT_EQ(LaunchProgram(ProbeProgram, dir / "work place", "", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    // Compared with the canonical form of the folder, so links in the temporary path do not make
    // the two differ.
    EXPECT_EQ(std::filesystem::path(probe->cwd), std::filesystem::canonical(dir / "work place"));
}

TEST_F(LaunchTest, EmptyWorkingFolderInheritsTheCurrentOne) {
    ASSERT_EQ(LaunchProgram(ProbeProgram, "", "", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    // An empty folder leaves the program in the test process's own current folder.
    EXPECT_EQ(std::filesystem::path(probe->cwd), std::filesystem::current_path());
}

// ---- nothing started: -1 ----

struct FailureCase {
    const char* name;
    std::function<std::string(const TempDir&)> target;
    std::function<std::string(const TempDir&)> workingDir;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class NothingStarts : public LaunchTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(NothingStarts, GivesMinusOne) {
    // One file that is executable but holds only text, and one plain document, for the cases that
    // name them.
    writeWhole(dir / "not a program", "plain words\n", 0755);
    writeWhole(dir / "document.txt", "text\n");
    const auto& c = GetParam();
    // Each failure must give -1 whether or not the launch would wait.
    for (const bool wait : {false, true}) {
        EXPECT_EQ(LaunchProgram(c.target(dir), c.workingDir(dir), "", "Normal", false, false, wait),
                  -1)
            << "wait " << wait;
    }
    // No record file shows that the probe never ran in any of these launches.
    EXPECT_FALSE(std::filesystem::exists(dir / "probe.out"));
}

const auto noFolder = [](const TempDir&) { return std::string(); };
const auto probeProgram = [](const TempDir&) { return ProbeProgram; };

INSTANTIATE_TEST_SUITE_P(
    Table, NothingStarts,
    testing::Values(
        FailureCase{"EmptyTarget", noFolder, noFolder},
        FailureCase{"MissingPath", [](const TempDir& d) { return d / "no-such-program"; },
                    noFolder},
        FailureCase{"MissingBareName",
                    [](const TempDir&) { return std::string("tasklane-no-such-program-x"); },
                    noFolder},
        // Marked executable, but no program format the system knows: never handed to a shell.
        FailureCase{"NoProgramFormat", [](const TempDir& d) { return d / "not a program"; },
                    noFolder},
        FailureCase{"MissingWorkingFolder", probeProgram,
                    [](const TempDir& d) { return d / "no-such-folder"; }},
        FailureCase{"WorkingFolderIsAFile", probeProgram,
                    [](const TempDir& d) { return d / "document.txt"; }},
        FailureCase{"DocumentWithMissingWorkingFolder",
                    [](const TempDir& d) { return d / "document.txt"; },
                    [](const TempDir& d) { return d / "no-such-folder"; }}),
    [](const testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST_F(LaunchTest, ProgramThisUserMayNotRunGivesMinusOne) {
    // Marked as a program, but not for this user: group execute only, owner bits empty.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string program = dir / "locked";
    std::filesystem::copy_file(ProbeProgram, program);
    ::chmod(program.c_str(), 0010);
    // In a child, root first drops to user and group 65534: the groups are cleared, and the group
    // is set before the user, since after setuid the process may no longer change them. For a
    // non-root owner the empty owner bits refuse it anyway.
    const bool refused = trueInChild([&] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return false;
        }
        return LaunchProgram(program, "", "", "Normal", false, false, true) == -1;
    });
    EXPECT_TRUE(refused);
    EXPECT_FALSE(std::filesystem::exists(dir / "probe.out"));
}

// ---- priorities ----

struct PriorityCase {
    const char* word;
    // What the program must see, given what this user is allowed to do.
    std::function<std::pair<int, std::string>(int inheritedNice)> expected;
};
void PrintTo(const PriorityCase& c, std::ostream* os) {
    *os << '"' << c.word << '"';
}

class PriorityWord : public LaunchTest, public testing::WithParamInterface<PriorityCase> {};

TEST_P(PriorityWord, IsAppliedBeforeTheProgramRuns) {
    // This process's nice value, which the probe inherits when no raise happens.
    const int inherited = currentNice();
    ASSERT_EQ(LaunchProgram(ProbeProgram, "", "", GetParam().word, false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    const auto [nice, policy] = GetParam().expected(inherited);
    EXPECT_EQ(probe->policy, policy);
    if (policy != "rr" && policy != "idle") { // nice plays no part in those policies
        EXPECT_EQ(probe->nice, nice);
    }
}

// What a word that changes nothing yields: the inherited nice value and the normal policy.
std::pair<int, std::string> unchanged(int inherited) {
    return {inherited, "other"};
}

// Words are matched exactly. Wrong case ("high", "IDLE"), a trailing blank ("High ") or an empty
// word changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, PriorityWord,
    testing::Values(PriorityCase{"Normal", unchanged}, PriorityCase{"", unchanged},
                    PriorityCase{"high", unchanged}, PriorityCase{"realtime", unchanged},
                    PriorityCase{"IDLE", unchanged}, PriorityCase{"High ", unchanged},
                    PriorityCase{"Idle",
                                 [](int inherited) -> std::pair<int, std::string> {
                                     return {inherited, "idle"};
                                 }},
                    PriorityCase{"High",
                                 [](int inherited) -> std::pair<int, std::string> {
                                     // High means nice -10 when this user may set it; otherwise
                                     // nothing changes.
                                     return mayRaiseNiceTo(-10)
                                                ? std::pair<int, std::string>{-10, "other"}
                                                : unchanged(inherited);
                                 }},
                    PriorityCase{"RealTime",
                                 [](int inherited) -> std::pair<int, std::string> {
                                     // RealTime falls back step by step: round-robin, then nice
                                     // -20, then -10, then unchanged, taking the first this user
                                     // may get.
                                     if (mayUseRoundRobin()) {
                                         return {inherited, "rr"};
                                     }
                                     if (mayRaiseNiceTo(-20)) {
                                         return {-20, "other"};
                                     }
                                     if (mayRaiseNiceTo(-10)) {
                                         return {-10, "other"};
                                     }
                                     return unchanged(inherited);
                                 }}),
    [](const testing::TestParamInfo<PriorityCase>& p) {
        std::string name;
        // Characters other than letters and digits become '_', and the index is appended. So "" at
        // index 1 becomes Word__1, and "High " at index 5 becomes Word_High__5, distinct from High
        // at index 7.
        for (const char c : std::string(p.param.word)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return "Word_" + name + "_" + std::to_string(p.index);
    });

// Skipped unless running as root with the right to use round-robin, so that both raises are known
// to be allowed.
TEST_F(LaunchTest, AsRootHighAndRealTimeReallyApply) {
    if (::geteuid() != 0 || !mayUseRoundRobin()) {
        GTEST_SKIP() << "needs root with the right to raise priorities";
    }
    ASSERT_EQ(LaunchProgram(ProbeProgram, "", "", "High", false, false, true), 0);
    EXPECT_EQ(record()->nice, -10);
    ASSERT_EQ(LaunchProgram(ProbeProgram, "", "", "RealTime", false, false, true), 0);
    EXPECT_EQ(record()->policy, "rr");
}

TEST_F(LaunchTest, RefusedRaiseStillStartsTheProgram) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // The build folder may lie in a private home folder that "nobody" cannot enter.
    const std::string probeCopy = copyHelper(dir, "launch_probe", "launch_probe");
    for (const char* word : {"High", "RealTime"}) {
        // The old record is removed so that the checks below can only read this word's launch.
        std::filesystem::remove(dir / "probe.out");
        // As an ordinary user (root drops to nobody in the child) the raise is refused.
        const bool started = trueInChild([&] {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                return false;
            }
            // If the raise succeeds, this user may raise, and the test cannot show a refusal.
            if (::setpriority(PRIO_PROCESS, 0, -10) == 0) {
                return false; // this user may raise; nothing is refused here
            }
            return LaunchProgram(probeCopy, "", "", word, false, false, true) == 0;
        });
        ASSERT_TRUE(started) << word;
        const auto probe = record();
        ASSERT_TRUE(probe) << word;
        // The child's failed raise changed nothing, so the probe must show this process's nice
        // value and the normal policy.
        EXPECT_EQ(probe->nice, currentNice()) << word;
        EXPECT_EQ(probe->policy, "other") << word;
    }
}

// ---- results and waiting ----

TEST_F(LaunchTest, WaitGivesTheExitCode) {
    // 255 is the highest exit code a program can report.
    for (const int code : {0, 1, 42, 255}) {
        ScopedEnv exitCode("TASKLANE_PROBE_EXIT", std::to_string(code));
        EXPECT_EQ(LaunchProgram(ProbeProgram, "", "", "Normal", false, false, true), code);
    }
}

// SIGTERM is 15, so the expected result is 143.
TEST_F(LaunchTest, ProgramEndedBySignalGives128PlusSignal) {
    ScopedEnv signal("TASKLANE_PROBE_SIGNAL", std::to_string(SIGTERM));
    EXPECT_EQ(LaunchProgram(ProbeProgram, "", "", "Normal", false, false, true), 128 + SIGTERM);
}

// ---- window state: the started program's first window, on an X server with a window manager ----

struct WindowStateCase {
    const char* name;
    bool max, min;
    bool maximized; // else iconified
};
void PrintTo(const WindowStateCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class WindowStateOnX : public LaunchTest, public testing::WithParamInterface<WindowStateCase> {};

// A waited-for program shows its window as asked (Max wins over Min), and the wait still ends
// with the program's own exit code when it ends.
TEST_P(WindowStateOnX, WindowStateIsNoReasonToFail) {
    // An empty display means the server could not start, and its error is shown.
    const XServer server(true);
    ASSERT_FALSE(server.display().empty()) << server.error();
    // Random letters in the title keep a window from another run from being mistaken for this one.
    const std::string title = "TlState" + uniqueLetters(8);
    const std::string parameter =
        "'" + dir / "record" + "' name=" + title + ",delete,mapped,after=300";
    // -2 matches no launch result, so a value that was never set shows.
    std::atomic<int> result = -2;
    // The launch waits, so it runs on its own thread while this one watches for the window.
    std::thread launch([&] {
        result = LaunchProgram(XWindowProgram, "", parameter, "Normal", GetParam().max,
                               GetParam().min, true);
    });
    std::optional<WindowLook> look;
    const bool asAsked = eventually(
        [&] {
            look = lookAtWindow(title);
            // WM_STATE 1 is the normal state and 3 the iconic state; maximised needs both
            // directions.
            return look && (GetParam().maximized
                                ? look->wmState == 1 && look->maximizedVert && look->maximizedHorz
                                : look->wmState == 3 && look->hidden);
        },
        15s);
    if (look) {
        ::kill(look->pid, SIGTERM); // ends it with exit code 0
    } else {
        // Without this, the launch would wait on forever, and join below would hang.
        StopRequested = true; // it never showed a window: stop waiting for it
    }
    // Joined before any ASSERT, so a failure cannot leave the thread running.
    launch.join();
    ASSERT_TRUE(look) << "the program showed no window";
    EXPECT_TRUE(asAsked) << "WM_STATE " << look->wmState << ", maximised " << look->maximizedVert
                         << look->maximizedHorz << ", hidden " << look->hidden;
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, WindowStateOnX,
                         testing::Values(WindowStateCase{"Max", true, false, true},
                                         WindowStateCase{"Min", false, true, false},
                                         WindowStateCase{"MaxAndMin", true, true, true}),
                         [](const testing::TestParamInfo<WindowStateCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(LaunchTest, WaitedProgramLeavesNoZombie) {
    ASSERT_EQ(LaunchProgram(ProbeProgram, "", "", "Normal", false, false, true), 0);
    const auto probe = record();
    ASSERT_TRUE(probe);
    // The process state is printed only to explain a failure.
    EXPECT_TRUE(isGone(probe->pid)) << "state " << processState(probe->pid).value_or('?');
}

TEST_F(LaunchTest, WithoutWaitReturnsStillActiveAndReapsTheProgramLater) {
    const auto [result, pid] = startSleeper(false);
    // Without wait, the result is StillActive at once while the program runs on.
    EXPECT_EQ(result, StillActive);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isRunning(pid));
    killAndForget(pid);
    EXPECT_TRUE(eventually([pid] { return isGone(pid); })) << "a zombie stayed behind";
}

TEST_F(LaunchTest, WaitWaitsForTheEnd) {
    // The killer reads the pid once the sleeper has written it, while this thread is still blocked
    // in the waiting launch.
    std::thread killer([this] { killAndForget(readPidFile(dir / "pid")); });
    const auto [result, pid] = startSleeper(true);
    killer.join();
    // SIGKILL is 9, so the expected result is 137.
    EXPECT_EQ(result, 128 + SIGKILL);
    EXPECT_TRUE(isGone(pid));
}

struct StopCase {
    const char* name;
    // Points at one of the program's global stop flags, StopRequested or Closing.
    std::atomic<bool>* flag;
};
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class StopDuringWait : public LaunchTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringWait, ReturnsPromptlyAndTheProgramLivesOn) {
    std::chrono::steady_clock::time_point stoppedAt;
    const pid_t launching = currentThreadId();
    std::thread stopper([&] {
        readPidFile(dir / "pid"); // the program is running
        // The flag is raised only after eventuallySleepsInPoll reports on the launching thread, so
        // the stop lands during the wait rather than before it.
        EXPECT_TRUE(eventuallySleepsInPoll(launching)) << "the launch never began to wait";
        stoppedAt = std::chrono::steady_clock::now();
        GetParam().flag->store(true);
    });
    const auto [result, pid] = startSleeper(true);
    const auto returnedAt = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(result, StillActive);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(isRunning(pid));
    // Measured from the moment the flag was set until the launch returned.
    EXPECT_LT(returnedAt - stoppedAt, 5s);
    // The abandoned program is still reaped when it ends.
    killAndForget(pid);
    EXPECT_TRUE(eventually([pid] { return isGone(pid); })) << "a zombie stayed behind";
}

INSTANTIATE_TEST_SUITE_P(Flags, StopDuringWait,
                         testing::Values(StopCase{"StopRequested", &StopRequested},
                                         StopCase{"Closing", &Closing}),
                         [](const testing::TestParamInfo<StopCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(LaunchTest, CtrlCEndsTheWaitAtOnce) {
    // Headless runs: the first Ctrl+C sets the stop flag and wakes the wait through its pipe.
    // In a child, so that the handler stays out of this test process.
    const bool stoppedAtOnce = trueInChild([this] {
        // Installed only in the forked child, so this test process keeps its own SIGINT handling.
        platform::installStopHandler(&StopRequested);
        std::chrono::steady_clock::time_point signalledAt;
        std::thread interrupter([&] {
            readPidFile(dir / "pid");
            signalledAt = std::chrono::steady_clock::now();
            ::kill(::getpid(), SIGINT);
        });
        const int result = startSleeper(true).first;
        const auto returnedAt = std::chrono::steady_clock::now();
        interrupter.join();
        // All three must hold: the wait ended with StillActive, the handler set the flag, and it
        // happened within 2 s of the signal.
        return result == StillActive && StopRequested.load() && returnedAt - signalledAt < 2s;
    });
    // The sleeper outlives the child that launched it and is killed here.
    const int pid = readPidFile(dir / "pid");
    EXPECT_TRUE(stoppedAtOnce);
    EXPECT_TRUE(isRunning(pid));
    killAndForget(pid);
}

TEST_F(LaunchTest, WaitUsesNoProcessorTime) {
    std::thread killer([this] {
        readPidFile(dir / "pid");
        std::this_thread::sleep_for(1500ms);
        // The sleeper is killed about 1.5 s after it writes its pid, so the launch blocks at least
        // that long.
        killAndForget(readPidFile(dir / "pid"));
    });
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    // RUSAGE_SELF counts every thread of this process, the sleeping killer included.
    startSleeper(true);
    ::getrusage(RUSAGE_SELF, &after);
    killer.join();
    // Adds user and system time, seconds and microseconds, into one chrono duration for the
    // comparison below.
    const auto used = [](const rusage& r) {
        return std::chrono::seconds(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               std::chrono::microseconds(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
    };
    // A busy loop would burn most of the 1.5 s.
    EXPECT_LT(used(after) - used(before), 300ms);
}

} // namespace
