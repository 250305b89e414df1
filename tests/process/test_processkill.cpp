/*
 * Checks the process list (TProcesses, EnumerateProcesses), KillProcess and platform::ProcessRef
 * on a system with /proc. Copies of the windowless tl_waiter helper run under unique names, so
 * each look-up finds only them. Tests that need another user's process use pid 1 when its owner
 * differs from an ordinary user running the test. As root, they start helpers as "nobody" or run
 * the check through runAsOrdinaryUser, whose int result carries the outcome back. The list is in
 * ascending id order and KillProcess kills only the first match, so tests sort their helpers by
 * pid before judging which one died.
 */
#include "platform/processes.h"
#include "run/processkill.h"
#include "support/childprocess.h"
#include "support/ordinaryuser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Helpers started with this uid belong to "nobody"; ownerOf confirms the start really took that
// owner.
constexpr uid_t Nobody = 65534;

std::string ownExecutable() {
    // /proc/self/exe resolves to the full path of the running test program, the form a full-path
    // listing must report.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A copy of the windowless helper under `name`, started and ready.
std::unique_ptr<ChildProcess> startWaiter(const std::string& path,
                                          const ChildProcess::Options& options = {}) {
    auto child = std::make_unique<ChildProcess>(path, std::vector<std::string>{"-"}, options);
    // Waiting for "ready" makes sure the process exists, and so is listed, before any look-up. A
    // helper that fails to start is still returned, so the test fails on its own checks later.
    if (child->readLine(10s) != "ready") {
        ADD_FAILURE() << "the helper " << path << " did not start";
    }
    return child;
}

bool killedBySigkill(const std::optional<int>& status) {
    // An empty status, meaning no exit within the timeout, counts as not killed.
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

uid_t ownerOf(pid_t pid) {
    struct stat info {};
    // A /proc/<pid> directory is owned by the process's user. A failed stat, such as for a
    // vanished process, yields 0, root's uid.
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 ? info.st_uid : 0;
}

} // namespace

TEST(ProcessList, ListsRunningProcessesInAscendingOrderWithFullPaths) {
    TProcesses processes;
    processes.GetInfo();
    ASSERT_GT(processes.ProcessCount(), 1);
    bool foundSelf = false;
    for (int i = 0; i < processes.ProcessCount(); ++i) {
        if (i > 0) {
            // Ids must be strictly ascending; equal neighbours would fail too.
            EXPECT_LT(processes.GetProcessIDAt(i - 1), processes.GetProcessIDAt(i));
        }
        if (processes.GetProcessIDAt(i) == ::getpid()) {
            foundSelf = true;
            EXPECT_EQ(processes.GetProcessName(i), ownExecutable());
        }
    }
    EXPECT_TRUE(foundSelf);
    // Both an index below zero and one past the end give an empty name rather than failing.
    EXPECT_EQ(processes.GetProcessName(-1), "");
    EXPECT_EQ(processes.GetProcessName(processes.ProcessCount()), "");

    TProcessList names;
    // With false, each entry carries only the file name, not the full path.
    EnumerateProcesses(names, false);
    const auto self = std::find_if(names.begin(), names.end(), [](const TProcessEntry& e) {
        return e.ID == static_cast<std::uint32_t>(::getpid());
    });
    ASSERT_NE(self, names.end());
    EXPECT_EQ(self->Name, std::filesystem::path(ownExecutable()).filename().string());
}

TEST(ProcessList, GetProcessIdIgnoresAsciiCaseAndGivesTheFirstOfEqualNames) {
    TempDir dir;
    const std::string path = copyHelper(dir, "tl_waiter", "TlList" + uniqueLetters(8));
    const auto first = startWaiter(path);
    const auto second = startWaiter(path);
    TProcesses processes;
    processes.GetInfo();
    std::string upper = path;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Both copies match the same name, so the one with the lower pid is expected, because it comes
    // first in the ascending list.
    const pid_t lower = std::min(first->pid(), second->pid());
    EXPECT_EQ(processes.GetProcessID(path), lower);
    EXPECT_EQ(processes.GetProcessID(upper), lower);
    // A longer name and an empty name match nothing, and the result is -1.
    EXPECT_EQ(processes.GetProcessID(path + "x"), -1);
    EXPECT_EQ(processes.GetProcessID(""), -1);
}

// Another user's program file cannot be read; its command line still names it.
TEST(ProcessList, AnotherUsersProcessIsNamedByItsCommandLine) {
    if (::getuid() != 0) {
        // An ordinary user already: pid 1, when it is another user's, shows the rule.
        if (ownerOf(1) == ::getuid()) {
            GTEST_SKIP() << "no process of another user to look at";
        }
        const std::string cmdline = readFile("/proc/1/cmdline");
        TProcesses processes;
        processes.GetInfo();
        // pid 1 heads the list because no id is lower.
        ASSERT_EQ(processes.GetProcessIDAt(0), 1);
        // /proc/<pid>/cmdline separates arguments with NUL bytes, so the text before the first NUL
        // is argv[0].
        EXPECT_EQ(processes.GetProcessName(0), cmdline.substr(0, cmdline.find('\0')));
        return;
    }
    TempDir dir;
    const std::string path = copyHelper(dir, "tl_waiter", "TlArgv" + uniqueLetters(8));
    ChildProcess::Options options;
    // argv0 names a path that does not exist, so an ordinary user can see this name only through
    // the command line, never through the program file.
    options.argv0 = "/no/such/folder/named-by-argv0";
    const auto waiter = startWaiter(path, options);
    const pid_t pid = waiter->pid();
    // The lambda returns 0 when the helper is listed under its argv0 name, 1 when it is listed
    // under another name, and 2 when it is not listed at all.
    const int result = runAsOrdinaryUser([&] {
        TProcesses processes;
        processes.GetInfo();
        for (int i = 0; i < processes.ProcessCount(); ++i) {
            if (processes.GetProcessIDAt(i) == pid) {
                return processes.GetProcessName(i) == "/no/such/folder/named-by-argv0" ? 0 : 1;
            }
        }
        return 2;
    });
    EXPECT_EQ(result, 0);
    // Root reads the program file itself.
    TProcesses processes;
    processes.GetInfo();
    // Root can read the program file, so the list holds the real path even though argv0 differs.
    EXPECT_EQ(processes.GetProcessID(path), pid);
}

TEST(KillProcess, KillsTheFirstInstanceOnlyAndLetsItBeReaped) {
    TempDir dir;
    const std::string name = "TlKill" + uniqueLetters(8);
    const std::string path = copyHelper(dir, "tl_waiter", name);
    auto a = startWaiter(path);
    auto b = startWaiter(path);
    // KillProcess takes the first entry of the ascending list, so first is the helper with the
    // lower pid.
    ChildProcess& first = a->pid() < b->pid() ? *a : *b;
    ChildProcess& second = a->pid() < b->pid() ? *b : *a;

    EXPECT_TRUE(KillProcess(name));
    EXPECT_TRUE(killedBySigkill(first.waitExit(10s)));
    // The second copy still running shows that one call kills one match only.
    EXPECT_TRUE(second.running());

    EXPECT_TRUE(KillProcess(name));
    EXPECT_TRUE(killedBySigkill(second.waitExit(10s)));
    // With both copies gone, no match is left and the result is false.
    EXPECT_FALSE(KillProcess(name));
}

TEST(KillProcess, NothingFoundIsFalse) {
    EXPECT_FALSE(KillProcess("TlNoSuchProgram" + uniqueLetters(10)));
    // An empty name matches no process.
    EXPECT_FALSE(KillProcess(""));
}

struct NameCase {
    const char* label;
    // fill replaces only the first '#' with the run's letters.
    std::string programName; // "#" stands for letters unique to the run
    std::string asked;
    bool matches;
};

class KillProcessName : public ::testing::TestWithParam<NameCase> {};

TEST_P(KillProcessName, ComparesTheFileNameIgnoringOnlyAsciiCase) {
    const NameCase& c = GetParam();
    const std::string letters = uniqueLetters(8);
    const auto fill = [&](std::string text) {
        if (const auto at = text.find('#'); at != std::string::npos) {
            text.replace(at, 1, letters);
        }
        return text;
    };
    TempDir dir;
    const std::string path = copyHelper(dir, "tl_waiter", fill(c.programName));
    auto waiter = startWaiter(path);
    std::string asked = fill(c.asked);
    // A leading "{dir}" becomes the temp folder, so the asked name carries a folder; such a name
    // never matches the compared file-name part.
    if (asked.rfind("{dir}", 0) == 0) {
        asked.replace(0, 5, dir.path());
    }
    EXPECT_EQ(KillProcess(asked), c.matches);
    if (c.matches) {
        EXPECT_TRUE(killedBySigkill(waiter->waitExit(10s)));
    } else {
        EXPECT_TRUE(waiter->running());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, KillProcessName,
    ::testing::Values(NameCase{"Exact", "TlCase#", "TlCase#", true},
                      NameCase{"Upper", "TlCase#", "TLCASE#", true},
                      NameCase{"Lower", "TlCase#", "tlcase#", true},
                      NameCase{"WithDot", "tlapp#.exe", "TlApp#.EXE", true},
                      NameCase{"NonAsciiLettersExact", "Tl\xC3\x84pfel#", "tl\xC3\x84PFEL#", true},
                      NameCase{"NonAsciiLettersNotFolded", "Tl\xC3\x84pfel#", "tl\xC3\xA4pfel#",
                               false},
                      NameCase{"WithItsFolder", "TlCase#", "{dir}/TlCase#", false},
                      NameCase{"Prefix", "TlCase#", "TlCase", false},
                      NameCase{"Longer", "TlCase#", "TlCase#x", false}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.label; });

// Another user's instance of the program is skipped; the next one that may be signalled is
// killed. Root runs the check in a child that has dropped to "nobody".
TEST(KillProcess, ProcessesWeMayNotSignalAreSkipped) {
    if (::getuid() != 0) {
        // Already an ordinary user: pid 1 (when it is another user's) is the one we may not touch.
        if (ownerOf(1) == ::getuid()) {
            GTEST_SKIP() << "no process of another user to test against";
        }
        TProcesses processes;
        processes.GetInfo();
        // Only the file-name part of pid 1's listed name is asked for, the form KillProcess
        // compares.
        const std::string name = std::filesystem::path(processes.GetProcessName(0)).filename();
        ASSERT_EQ(processes.GetProcessIDAt(0), 1);
        EXPECT_FALSE(KillProcess(name));
        return;
    }
    TempDir dir;
    // Mode 0755 lets another user enter the folder and run the copy that is started as nobody.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string name = "TlPerm" + uniqueLetters(8);
    const std::string path = copyHelper(dir, "tl_waiter", name);
    // Root's instance must come first in the list, so it is started until it has the lower id.
    auto rootsOwn = startWaiter(path);
    ChildProcess::Options asNobody;
    asNobody.uid = Nobody;
    auto nobodys = startWaiter(path, asNobody);
    // Pids can wrap around, so root's helper is restarted until its id is below nobody's. Root's
    // copy is then the first match in the list.
    while (nobodys->pid() < rootsOwn->pid()) {
        rootsOwn = startWaiter(path);
    }
    ASSERT_EQ(ownerOf(nobodys->pid()), Nobody);

    // Run as an ordinary user, KillProcess skips root's first match, which it may not signal, and
    // kills nobody's. A result of 1 means it reported success.
    EXPECT_EQ(runAsOrdinaryUser([&] { return KillProcess(name) ? 1 : 0; }), 1);
    EXPECT_TRUE(killedBySigkill(nobodys->waitExit(10s)));
    EXPECT_TRUE(rootsOwn->running());

    // Only root's instance is left: not found or access denied.
    EXPECT_EQ(runAsOrdinaryUser([&] { return KillProcess(name) ? 1 : 0; }), 0);
    EXPECT_TRUE(rootsOwn->running());

    // The same for pid 1, the first entry of the list.
    TProcesses processes;
    processes.GetInfo();
    ASSERT_EQ(processes.GetProcessIDAt(0), 1);
    const std::string first = std::filesystem::path(processes.GetProcessName(0)).filename();
    // pid 1 cannot be signalled by the ordinary user either, so killing it by name reports false.
    EXPECT_EQ(runAsOrdinaryUser([&] { return KillProcess(first) ? 1 : 0; }), 0);
}

// What a request to a held process came to: delivered, refused, or too late.
TEST(ProcessRef, SaysWhatBecameOfARequest) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    auto waiter = startWaiter(copyHelper(dir, "tl_waiter", "TlRef" + uniqueLetters(8)));
    const auto pid = static_cast<std::uint32_t>(waiter->pid());
    if (::getuid() == 0) {
        EXPECT_EQ(runAsOrdinaryUser([&] {
                      // An ordinary user's SIGTERM to root's helper is refused as NotPermitted,
                      // and the helper keeps running.
                      const auto request = platform::ProcessRef::open(pid).terminate();
                      return request == platform::ProcessRequest::NotPermitted ? 0 : 1;
                  }),
                  0);
        EXPECT_TRUE(waiter->running());
    } else if (ownerOf(1) != ::getuid()) {
        EXPECT_EQ(platform::ProcessRef::open(1).terminate(),
                  platform::ProcessRequest::NotPermitted);
    }

    const auto process = platform::ProcessRef::open(pid);
    ASSERT_TRUE(process.isOpen());
    EXPECT_EQ(process.terminate(), platform::ProcessRequest::Delivered);
    // Delivered only means the signal was sent. The helper exits normally on it (WIFEXITED), not
    // by the signal.
    const auto status = waiter->waitExit(10s); // the helper ends by itself on SIGTERM
    EXPECT_TRUE(status && WIFEXITED(*status));
    // Reaped: the held reference reaches no process any more, whatever now has its id.
    EXPECT_EQ(process.kill(), platform::ProcessRequest::Ended);
    EXPECT_EQ(process.name(), "");
}

TEST(ProcessRef, NamesARequestNotDeliveredInTheSystemsWords) {
    // The texts are the system's strerror wording for EPERM and ESRCH, and Delivered has no
    // message.
    EXPECT_EQ(platform::processRequestMessage(platform::ProcessRequest::NotPermitted),
              "Operation not permitted");
    EXPECT_EQ(platform::processRequestMessage(platform::ProcessRequest::Ended), "No such process");
    EXPECT_EQ(platform::processRequestMessage(platform::ProcessRequest::Delivered), "");
}
