// The process list, "Kill Process" and "End Process" on Windows, with helper programs started
// under names of their own.
#include "run/processkill.h"

#include "platform/desktop.h"
#include "platform/processes.h"

#include "support/batchitems.h"
#include "support/childprocess.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace std::chrono_literals;

namespace {

std::string ownProgramPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring wide(path, n);
    std::string utf8(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n),
                                                       nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(n), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// Wine answers no question about another process's window icon (WM_GETICON, the class's icon),
// so there no window of another program qualifies for a close request.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
constexpr const char* WineHidesIcons =
    "Wine gives another process's windows no icon, so none may be asked to close";

std::string filePart(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
}

// A sleeping probe under a name of its own, so that a look-up by name finds only it.
class Sleeper {
  public:
    Sleeper(const TempDir& dir, const std::string& name)
        : child_(copyHelper(dir, "tl_probe.exe", name), {},
                 ChildProcess::Options{.env = {{"TASKLANE_PROBE_SLEEP_MS", "-1"}}}) {}
    ChildProcess& process() { return child_; }

  private:
    ChildProcess child_;
};

TEST(WindowsProcessList, ListsEveryProcessWithItsFullPathOrFileName) {
    const std::string own = ownProgramPath();
    const auto self = static_cast<std::uint32_t>(::GetCurrentProcessId());
    std::vector<platform::ProcessEntry> full, names;
    ASSERT_TRUE(platform::listProcesses(full, true));
    ASSERT_TRUE(platform::listProcesses(names, false));
    const auto isSelf = [&](const platform::ProcessEntry& entry) { return entry.pid == self; };
    const auto inFull = std::find_if(full.begin(), full.end(), isSelf);
    const auto inNames = std::find_if(names.begin(), names.end(), isSelf);
    ASSERT_NE(inFull, full.end());
    ASSERT_NE(inNames, names.end());
    EXPECT_EQ(inFull->name, own);
    EXPECT_EQ(inNames->name, filePart(own));
}

TEST(WindowsProcessList, TheRunningProgramIsNeverItsOwnMatch) {
    std::vector<platform::ProcessEntry> matches;
    ASSERT_TRUE(MatchingProcesses(filePart(ownProgramPath()), matches));
    const auto self = static_cast<std::uint32_t>(::GetCurrentProcessId());
    EXPECT_TRUE(std::none_of(matches.begin(), matches.end(),
                             [&](const auto& entry) { return entry.pid == self; }));
}

struct KillCase {
    const char* name;
    const char* program; // the copy's name; "*" stands for unique letters
    const char* asked;   // the name "Kill Process" is given; "*" as above, upper-cased where
                         // the letters are
    bool upperLetters;
    bool killed;
};

std::string withLetters(const std::string& pattern, const std::string& letters) {
    const auto at = pattern.find('*');
    return pattern.substr(0, at) + letters + pattern.substr(at + 1);
}

class WindowsKill : public ::testing::TestWithParam<KillCase> {};

// The file-name part is compared with the letters a to z folded only; a name that still
// carries a folder never matches. A killed program ends with exit code 0.
TEST_P(WindowsKill, KillsTheProgramOfThatFileName) {
    TempDir dir;
    const KillCase& c = GetParam();
    const std::string letters = "tl" + uniqueLetters(10);
    std::string upper = letters;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char ch) { return static_cast<char>(ch - 'a' + 'A'); });
    Sleeper sleeper(dir, withLetters(c.program, letters));
    ASSERT_TRUE(sleeper.process().running());
    const std::string asked = withLetters(c.asked, c.upperLetters ? upper : letters);
    EXPECT_EQ(KillProcess(asked), c.killed);
    if (c.killed) {
        EXPECT_EQ(sleeper.process().waitExit(20s), 0);
    } else {
        EXPECT_TRUE(sleeper.process().running());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsKill,
                         ::testing::Values(KillCase{"SameName", "*.exe", "*.exe", false, true},
                                           KillCase{"UpperCase", "*.exe", "*.EXE", true, true},
                                           KillCase{"MixedCase", "*.exe", "*.Exe", true, true},
                                           KillCase{"WithAFolder", "*.exe", "C:\\Windows\\*.exe",
                                                    false, false},
                                           KillCase{"WithoutExtension", "*.exe", "*", false, false},
                                           KillCase{"AccentedLetterSameCase", "caf\xC3\xA9*.exe",
                                                    "caf\xC3\xA9*.exe", false, true},
                                           KillCase{"AccentedLetterOtherCase", "caf\xC3\xA9*.exe",
                                                    "CAF\xC3\x89*.EXE", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WindowsKill, OnlyTheFirstOfTwoIsKilled) {
    TempDir dir;
    const std::string name = "tl" + uniqueLetters(10) + ".exe";
    const std::string program = copyHelper(dir, "tl_probe.exe", name);
    const ChildProcess::Options sleeping{.env = {{"TASKLANE_PROBE_SLEEP_MS", "-1"}}};
    ChildProcess first(program, {}, sleeping);
    ChildProcess second(program, {}, sleeping);
    ASSERT_TRUE(first.running() && second.running());
    EXPECT_TRUE(KillProcess(name));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ((first.running() ? 1 : 0) + (second.running() ? 1 : 0), 1);
}

TEST(WindowsKill, NoSuchProgramIsNotFound) {
    EXPECT_FALSE(KillProcess("tl" + uniqueLetters(12) + ".exe"));
    EXPECT_FALSE(EndProcess("tl" + uniqueLetters(12) + ".exe"));
}

// A program with a top-level window (see tests/helpers/win32/tl_window.cpp), started under a
// name of its own; it ends with exit code 7 once its window was closed.
class WindowsEnd : public ::testing::Test {
  protected:
    // False, with the test skipped, when the system cannot show the helper's window.
    bool startWindow(const std::vector<std::string>& arguments) {
        window_ =
            std::make_unique<ChildProcess>(copyHelper(dir_, "tl_window.exe", name_), arguments);
        if (window_->readLine(30s) == "ready") {
            return true;
        }
        return false;
    }

    TempDir dir_;
    std::string name_ = "tl" + uniqueLetters(10) + ".exe";
    std::unique_ptr<ChildProcess> window_;
};

TEST_F(WindowsEnd, TheWindowIsAskedToCloseAndTheProgramEnds) {
    if (underWine()) {
        GTEST_SKIP() << WineHidesIcons;
    }
    if (!startWindow({})) {
        GTEST_SKIP() << "this system shows no window here (Wine without a display)";
    }
    EXPECT_TRUE(EndProcess(name_));
    EXPECT_EQ(window_->waitExit(20s), 7);
}

// The request itself, to the window found by its process: posted, and the program ends.
TEST_F(WindowsEnd, ACloseRequestEndsTheProgram) {
    if (!startWindow({})) {
        GTEST_SKIP() << "this system shows no window here (Wine without a display)";
    }
    const platform::DesktopSession desktop;
    const auto windows = desktop.topLevelWindows();
    const auto shown = std::find_if(windows.begin(), windows.end(), [&](const auto& window) {
        return window.processId == static_cast<std::uint32_t>(window_->pid()) && window.visible;
    });
    ASSERT_NE(shown, windows.end());
    EXPECT_TRUE(desktop.requestClose(shown->handle));
    EXPECT_EQ(window_->waitExit(20s), 7);
}

struct LeftAloneCase {
    const char* name;
    std::vector<std::string> windowArguments; // empty: a program without any window
};

class WindowsEndLeavesAlone : public WindowsEnd,
                              public ::testing::WithParamInterface<LeftAloneCase> {};

// No suitable window, no close request: the program runs on and the item fails.
TEST_P(WindowsEndLeavesAlone, AProgramWithoutASuitableWindow) {
    if (GetParam().windowArguments.empty()) {
        window_ = std::make_unique<ChildProcess>(
            copyHelper(dir_, "tl_probe.exe", name_), std::vector<std::string>{},
            ChildProcess::Options{.env = {{"TASKLANE_PROBE_SLEEP_MS", "-1"}}});
    } else if (!startWindow(GetParam().windowArguments)) {
        GTEST_SKIP() << "this system shows no window here (Wine without a display)";
    }
    EXPECT_FALSE(EndProcess(name_));
    EXPECT_FALSE(window_->waitExit(1s).has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsEndLeavesAlone,
                         ::testing::Values(LeftAloneCase{"NoWindow", {}},
                                           LeftAloneCase{"WindowWithoutIcon", {"noicon"}}),
                         [](const auto& p) { return std::string(p.param.name); });

// The program run on a script: a waited Run, a Kill Process and an End Process, with the
// status lines each gives.
TEST(WindowsScriptRun, RunKillAndEndProcessItems) {
    TempDir dir;
    const std::string probe = copyHelper(dir, "tl_probe.exe", "probe.exe");
    const std::string sleeperName = "tl" + uniqueLetters(10) + ".exe";
    Sleeper sleeper(dir, sleeperName);
    const std::string windowName = "tl" + uniqueLetters(10) + ".exe";
    ChildProcess window(copyHelper(dir, "tl_window.exe", windowName), {});
    const bool windowShown = window.readLine(30s) == "ready";
    const std::string script = dir.path() + "\\run.tln";
    std::ofstream(script, std::ios::binary)
        << scriptTextOf({{.filename = probe, .parameter = "one two", .wait = true},
                         {.command = "Kill Process", .filename = sleeperName},
                         {.command = "End Process", .filename = windowName},
                         {.command = "MakeDir", .filename = dir.path() + "\\after"}});
    ChildProcess::Options options;
    options.mergeStderr = true;
    options.env["TASKLANE_PROBE_OUT"] = dir.path() + "\\record.txt";
    options.env["TASKLANE_PROBE_EXIT"] = "3";
    ChildProcess tasklane(TASKLANE_BINARY, {"-execute", script}, options);
    const auto output = tasklane.readAll(120s);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(tasklane.waitExit(20s), 0);
    const std::string record = readFile(dir.path() + "\\record.txt");
    EXPECT_NE(record.find("\"" + probe + "\" one two\n"), std::string::npos) << record;
    EXPECT_NE(output->find("Killing Process " + sleeperName + "..."), std::string::npos) << *output;
    EXPECT_EQ(sleeper.process().waitExit(20s), 0);
    EXPECT_NE(output->find("Ending Process " + windowName + "..."), std::string::npos) << *output;
    if (windowShown && !underWine()) {
        EXPECT_EQ(window.waitExit(20s), 7);
        EXPECT_EQ(output->find("Process not found or access denied!"), std::string::npos)
            << *output;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "\\after"));
}

} // namespace
