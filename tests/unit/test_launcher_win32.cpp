// "Run" on Windows: an ".exe" started as a process with its priority class, window state,
// working folder and the command line the item gives; every other target opened by the shell.
#include "common/data.h"
#include "run/launcher.h"

#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace std::chrono_literals;

namespace {

// What the probe recorded about its start (see tests/helpers/win32/tl_probe.cpp).
struct ProbeRecord {
    DWORD pid = 0;
    std::string priorityClass, windowState, folder, commandLine;
};

// Waits for the probe's record, which it writes whole under its final name.
std::optional<ProbeRecord> readRecord(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::istringstream lines(readFile(path));
    ProbeRecord record;
    std::string pid;
    std::getline(lines, pid);
    std::getline(lines, record.priorityClass);
    std::getline(lines, record.windowState);
    std::getline(lines, record.folder);
    std::getline(lines, record.commandLine);
    record.pid = static_cast<DWORD>(std::stoul(pid));
    return record;
}

// A folder with the probe in it under a name with a blank, and the probe's settings.
class WindowsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        StopRequested = false;
        Closing = false;
        std::filesystem::create_directory(dir_ / "with blank");
        probe_ = dir_.path() + "\\with blank\\probe.exe";
        std::filesystem::copy_file(std::string(TASKLANE_TEST_HELPERS) + "/tl_probe.exe", probe_);
        env_.set("TASKLANE_PROBE_OUT", record_);
    }
    void TearDown() override { StopRequested = false; }

    int run(const std::string& parameter, const std::string& priority = "Normal", bool max = false,
            bool min = false, const std::string& folder = "") {
        return LaunchProgram(probe_, folder, parameter, priority, max, min, true);
    }

    TempDir dir_;
    std::string probe_;
    std::string record_ = dir_.path() + "\\record.txt";
    ScopedEnv env_;
};

struct PriorityCase {
    const char* priority;
    std::vector<std::string> classes; // what GetPriorityClass may give back
};

class WindowsRunPriority : public WindowsRun, public ::testing::WithParamInterface<PriorityCase> {};

// Read back by the program itself with GetPriorityClass. A real-time class that the system does
// not grant comes back as the high one (a user without the right to it on Windows).
TEST_P(WindowsRunPriority, ThePriorityClassHoldsInTheProgram) {
    ASSERT_EQ(run("", GetParam().priority), 0);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_NE(
        std::find(GetParam().classes.begin(), GetParam().classes.end(), record->priorityClass),
        GetParam().classes.end())
        << record->priorityClass;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsRunPriority,
    ::testing::Values(PriorityCase{"Idle", {"0x40"}}, PriorityCase{"High", {"0x80"}},
                      PriorityCase{"RealTime", {"0x100", "0x80"}}, PriorityCase{"Normal", {"0x20"}},
                      PriorityCase{"high", {"0x20"}}, PriorityCase{"", {"0x20"}}),
    [](const auto& p) {
        const std::string name = p.param.priority;
        return name.empty() ? std::string("Empty") : name + std::to_string(p.index);
    });

struct CommandLineCase {
    const char* name;
    const char* fileNameAround; // blanks around the file name, "%" standing for the probe
    const char* parameter;
    const char* expected; // "%" stands for the probe's path
};

class WindowsRunCommandLine : public WindowsRun,
                              public ::testing::WithParamInterface<CommandLineCase> {};

std::string withProbe(const std::string& pattern, const std::string& probe) {
    const auto at = pattern.find('%');
    return pattern.substr(0, at) + probe + pattern.substr(at + 1);
}

// The program's name is quoted (its folder has a blank) and the parameter follows as written:
// the program splits it itself.
TEST_P(WindowsRunCommandLine, TheProgramGetsItsNameQuotedAndTheParameterAsWritten) {
    const CommandLineCase& c = GetParam();
    ASSERT_EQ(LaunchProgram(withProbe(c.fileNameAround, probe_), "", c.parameter, "Normal", false,
                            false, true),
              0);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->commandLine, withProbe(c.expected, probe_));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsRunCommandLine,
    ::testing::Values(CommandLineCase{"NoParameterNoTrailingBlank", "%", "", "\"%\""},
                      CommandLineCase{"ParameterAsWritten", "%", "a  \"b c\" d\\\"e",
                                      "\"%\" a  \"b c\" d\\\"e"},
                      CommandLineCase{"BlanksAtTheEndsRemoved", "  %\t", "  x y  ", "\"%\"   x y"},
                      CommandLineCase{"Utf8Parameter", "%", "caf\xC3\xA9 \xE2\x82\xAC",
                                      "\"%\" caf\xC3\xA9 \xE2\x82\xAC"}),
    [](const auto& p) { return std::string(p.param.name); });

struct WindowStateCase {
    const char* name;
    bool max, min;
    const char* shown; // the show state the program was given, "none" for none
};

class WindowsRunWindowState : public WindowsRun,
                              public ::testing::WithParamInterface<WindowStateCase> {};

TEST_P(WindowsRunWindowState, TheProgramIsToldHowToShowItsWindow) {
    ASSERT_EQ(run("", "Normal", GetParam().max, GetParam().min), 0);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->windowState, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsRunWindowState,
                         ::testing::Values(WindowStateCase{"Neither", false, false, "none"},
                                           WindowStateCase{"Max", true, false, "3"},
                                           WindowStateCase{"Min", false, true, "2"},
                                           WindowStateCase{"BothMaxWins", true, true, "3"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowsRun, TheProgramStartsInTheWorkingFolder) {
    const std::string folder = dir_.path() + "\\work here";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(run("", "Normal", false, false, folder), 0);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->folder, folder);
}

struct ResultCase {
    const char* name;
    const char* exitCode;
    int result;
};

class WindowsRunResult : public WindowsRun, public ::testing::WithParamInterface<ResultCase> {};

// The exit code after a wait; a program that exits with -1 reads like a failed start.
TEST_P(WindowsRunResult, AWaitGivesTheExitCode) {
    ScopedEnv exitCode("TASKLANE_PROBE_EXIT", GetParam().exitCode);
    EXPECT_EQ(run(""), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsRunResult,
                         ::testing::Values(ResultCase{"Zero", "0", 0},
                                           ResultCase{"FortyTwo", "42", 42},
                                           ResultCase{"StillActiveValue", "259", 259},
                                           ResultCase{"MinusOne", "4294967295", -1}),
                         [](const auto& p) { return std::string(p.param.name); });

// Ends the probe that recorded itself, so that nothing outlives the test.
void endProbe(DWORD pid) {
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(process, nullptr);
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, 10000);
    ::CloseHandle(process);
}

bool isRunning(DWORD pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    const bool running = process != nullptr && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (process != nullptr) {
        ::CloseHandle(process);
    }
    return running;
}

TEST_F(WindowsRun, WithoutWaitTheResultIsStillActive) {
    ScopedEnv sleep("TASKLANE_PROBE_SLEEP_MS", "-1");
    EXPECT_EQ(LaunchProgram(probe_, "", "", "Normal", false, false, false), 259);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_TRUE(isRunning(record->pid));
    endProbe(record->pid);
}

// A stop ends the wait, not the program; the item still counts as a success (259).
TEST_F(WindowsRun, AStopEndsTheWaitAndTheProgramRunsOn) {
    ScopedEnv sleep("TASKLANE_PROBE_SLEEP_MS", "-1");
    std::thread stopper([] {
        std::this_thread::sleep_for(500ms);
        StopRequested = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(""), 259);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_TRUE(isRunning(record->pid));
    endProbe(record->pid);
}

struct NothingCase {
    const char* name;
    const char* fileName;
    const char* workingDir; // "%" stands for the test's folder
};

class WindowsRunNothing : public WindowsRun, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(WindowsRunNothing, NothingStartedGivesMinusOne) {
    const std::string fileName = GetParam().fileName[0] == '\0' ? probe_ : GetParam().fileName;
    std::string folder = GetParam().workingDir;
    if (!folder.empty()) {
        folder = withProbe(folder, dir_.path());
    }
    EXPECT_EQ(LaunchProgram(fileName, folder, "", "Normal", false, false, true), -1);
    EXPECT_FALSE(std::filesystem::exists(record_));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsRunNothing,
    ::testing::Values(NothingCase{"MissingProgram", "C:\\no such folder\\none.exe", ""},
                      NothingCase{"MissingDocument", "C:\\no such folder\\notes.txt", ""},
                      NothingCase{"MissingWorkingFolder", "", "%\\no such folder"},
                      NothingCase{"Empty", " ", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// The shell branch: a batch file is no ".exe", so the shell opens it (with the command
// processor) and the parameter reaches it; its exit code comes back through the wait.
class WindowsRunShell : public WindowsRun {
  protected:
    void SetUp() override {
        WindowsRun::SetUp();
        batch_ = dir_.path() + "\\exit with.BAT";
        std::ofstream(batch_) << "@echo off\r\n"
                                 "cd > \"%~dp0folder.txt\"\r\n"
                                 "exit %1\r\n";
    }
    std::string batch_;
};

TEST_F(WindowsRunShell, ABatchFileIsOpenedWithItsParameterAndWaitedFor) {
    const std::string folder = dir_.path() + "\\work";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(LaunchProgram(batch_, folder, "5", "High", false, false, true), 5);
    EXPECT_EQ(readFile(dir_.path() + "\\folder.txt"), folder + "\r\n");
}

TEST_F(WindowsRunShell, AProgramNamedWithoutItsExtensionGoesToTheShell) {
    const std::string withoutExtension = probe_.substr(0, probe_.size() - 4);
    ScopedEnv exitCode("TASKLANE_PROBE_EXIT", "9");
    EXPECT_EQ(LaunchProgram(withoutExtension, "", "", "Idle", false, false, true), 9);
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->priorityClass, "0x20"); // the shell's start: the priority plays no part
}

// A stop ends the wait; in this branch the item then counts as failed.
TEST_F(WindowsRunShell, AStopEndsTheWaitWithMinusOne) {
    const std::string withoutExtension = probe_.substr(0, probe_.size() - 4);
    ScopedEnv sleep("TASKLANE_PROBE_SLEEP_MS", "-1");
    std::thread stopper([] {
        std::this_thread::sleep_for(500ms);
        StopRequested = true;
    });
    EXPECT_EQ(LaunchProgram(withoutExtension, "", "", "Normal", false, false, true), -1);
    stopper.join();
    const auto record = readRecord(record_);
    ASSERT_TRUE(record);
    EXPECT_TRUE(isRunning(record->pid));
    endProbe(record->pid);
}

} // namespace
