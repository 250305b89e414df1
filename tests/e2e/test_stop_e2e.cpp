// Stopping a headless run in the middle of an item, by Ctrl+C or SIGTERM: the item is reported as
// stopped, no later item runs, every file reported as copied is whole and nothing half written
// stays. A signal the shell asked the program to ignore stays ignored. A masked copy walks a tree
// far deeper than the number of files it may open.
#include "common/textlines.h"
#include "support/headlessrun.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::size_t filesIn(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

class StopHeadless : public HeadlessRunTest {
  protected:
    // `count` files of 64 KiB, each of its own bytes, named f0, f1, ...
    void makeSources(int count) {
        for (int i = 0; i < count; ++i) {
            std::string data(64 * 1024, static_cast<char>('a' + i % 26));
            data.replace(0, std::to_string(i).size(), std::to_string(i));
            writeFile(work / ("src/f" + std::to_string(i)), data);
        }
    }
    // Waits until the copy has put some files in place.
    void waitForCopiedFiles(std::size_t count) {
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(work / "dst") && filesIn(work / "dst") >= count) {
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
};

// The names of the files a stopped copy reported as copied, from its whole output, after checking
// that output: the copy's first line, then one line per file, then the stop line.
std::set<std::string> reportedFiles(const std::vector<std::string>& lines, const TempDir& work) {
    std::set<std::string> reported;
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) {
        return reported;
    }
    EXPECT_EQ(lines.front(), "Copying " + (work / "src/*") + " to " + (work / "dst/") + "...");
    EXPECT_EQ(lines.back(), "Stopped by the user");
    const std::string prefix = work / "src/";
    const std::string suffix = " ... copied.";
    // Every line between the first and the stop line names a copied file; a run that ignored the
    // stop ends on one, which counts too.
    const std::size_t end = lines.back() == "Stopped by the user" ? lines.size() - 1 : lines.size();
    for (std::size_t i = 1; i < end; ++i) {
        const std::string& line = lines[i];
        EXPECT_TRUE(line.starts_with(prefix) && line.ends_with(suffix)) << line;
        if (line.starts_with(prefix) && line.ends_with(suffix)) {
            reported.insert(
                line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
        }
    }
    return reported;
}

struct StopSignal {
    const char* name;
    int number;
    int exitCode; // of `--exit-status -execute`: 128 + the signal when the signal ended it
};

class StopBySignal : public StopHeadless, public testing::WithParamInterface<StopSignal> {};

// The signal comes while the masked copy is under way; the item after it must never run.
TEST_P(StopBySignal, StopsInsideTheCopyAndRunsNothingAfter) {
    constexpr int files = 3000;
    makeSources(files);
    const std::string path =
        writeScript({{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"},
                     {.command = "MakeDir", .filename = work / "next"}});
    ChildProcess run(TASKLANE_BINARY, {"--exit-status", "-execute", path}, {.env = env});
    waitForCopiedFiles(20);
    const auto start = std::chrono::steady_clock::now();
    run.signal(GetParam().number);
    const auto rest = run.readAll(30s);
    const auto status = run.waitExit(10s);
    ASSERT_TRUE(rest.has_value() && status.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const int exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    EXPECT_EQ(exitCode, GetParam().exitCode);
    EXPECT_FALSE(fs::exists(work / "next")) << "the item after the stopped one ran";

    const std::set<std::string> reported = reportedFiles(splitLines(*rest), work);
    EXPECT_LT(reported.size(), static_cast<std::size_t>(files)) << "the copy ran to its end";
    // Reported files are whole; of the rest at most the one in progress is there, and whole.
    std::size_t unreported = 0;
    for (const auto& entry : fs::directory_iterator(work / "dst")) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(entry.is_regular_file()) << name;
        EXPECT_EQ(readFile(entry.path().string()), readFile(work / ("src/" + name))) << name;
        unreported += reported.count(name) == 0 ? 1 : 0;
    }
    for (const auto& name : reported) {
        EXPECT_TRUE(fs::exists(work / ("dst/" + name))) << name;
    }
    EXPECT_LE(unreported, 1u);
}

// The same stop in a copy onto an earlier copy: every target is whole, the old file or the new
// one; the reported ones are new, of the others at most the one in progress, and no temporary
// file stays behind.
TEST_P(StopBySignal, StopsARefreshLeavingEachTargetOldOrNew) {
    constexpr int files = 3000;
    makeSources(files);
    for (int i = 0; i < files; ++i) {
        writeFile(work / ("dst/f" + std::to_string(i)), "old " + std::to_string(i));
    }
    const std::string path =
        writeScript({{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"},
                     {.command = "MakeDir", .filename = work / "next"}});
    ChildProcess run(TASKLANE_BINARY, {"--exit-status", "-execute", path}, {.env = env});
    std::vector<std::string> lines;
    for (int i = 0; i < 21; ++i) { // the copy's first line and 20 files
        const auto line = run.readLine(10s);
        ASSERT_TRUE(line.has_value()) << "the copy reported too little";
        lines.push_back(*line);
    }
    run.signal(GetParam().number);
    const auto rest = run.readAll(30s);
    const auto status = run.waitExit(10s);
    ASSERT_TRUE(rest.has_value() && status.has_value());
    const int exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    EXPECT_EQ(exitCode, GetParam().exitCode);
    EXPECT_FALSE(fs::exists(work / "next")) << "the item after the stopped one ran";
    for (auto& line : splitLines(*rest)) {
        lines.push_back(std::move(line));
    }

    const std::set<std::string> reported = reportedFiles(lines, work);
    EXPECT_LT(reported.size(), static_cast<std::size_t>(files)) << "the copy ran to its end";
    std::size_t newUnreported = 0;
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i);
        const std::string now = readFile(work / ("dst/" + name));
        const bool isNew = now == readFile(work / ("src/" + name));
        EXPECT_TRUE(isNew || now == "old " + std::to_string(i)) << name << " is neither";
        if (reported.count(name) != 0) {
            EXPECT_TRUE(isNew) << name << " was reported but is old";
        } else {
            newUnreported += isNew ? 1 : 0;
        }
    }
    EXPECT_LE(newUnreported, 1u);
    EXPECT_EQ(filesIn(work / "dst"), static_cast<std::size_t>(files)) << "a temporary file stayed";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopBySignal,
                         testing::Values(StopSignal{"CtrlC", SIGINT, 1},
                                         StopSignal{"Term", SIGTERM, 128 + SIGTERM}),
                         [](const auto& param) { return std::string(param.param.name); });

// Started with Ctrl+C ignored, as a script's background job is, the program keeps it ignored: the
// run goes on to its end.
TEST_F(StopHeadless, AnIgnoredCtrlCStaysIgnored) {
    const std::string path =
        writeScript({{.command = "MakeDir", .filename = work / "before"},
                     {.command = "MakeDir", .filename = work / "after", .delay = "1500"}});
    const std::string command = "trap '' INT; exec '" + std::string(TASKLANE_BINARY) +
                                "' --exit-status -execute '" + path + "'";
    ChildProcess run("/bin/sh", {"-c", command}, {.env = env});
    // The Ctrl+C comes while the run waits in its delay.
    EXPECT_TRUE(run.readUntilLine("Halting execution for 1500 msec...", 10s)) << "no delay";
    run.signal(SIGINT);
    const auto result = run.finish();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(fs::is_directory(work / "after")) << result.out;
}

// Builds `depth` nested folders "d" below `root`, each with a file "f" that names its level,
// through descriptors: the path is longer than any the system takes.
bool makeDeepCopySource(const std::string& root, int depth) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && fd >= 0; ++level) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string text = "level " + std::to_string(level);
        const bool written =
            file >= 0 && ::write(file, text.data(), text.size()) == ssize_t(text.size());
        ::close(file);
        const int next = written && ::mkdirat(fd, "d", 0755) == 0
                             ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
    }
    ::close(fd);
    return fd >= 0;
}

// The deepest level of a copied chain whose file reads as it should; -1 when the top is missing.
int deepestWholeLevel(const std::string& root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int level = -1;
    while (fd >= 0) {
        char buffer[32] = {};
        const int file = ::openat(fd, "f", O_RDONLY | O_CLOEXEC);
        const ssize_t n = file >= 0 ? ::read(file, buffer, sizeof buffer - 1) : -1;
        ::close(file);
        if (n <= 0 || std::string(buffer) != "level " + std::to_string(level + 1)) {
            break;
        }
        ++level;
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
    return level;
}

// A masked copy of a 3,000-level tree succeeds with 1,024 open files allowed, as DelTree does.
TEST_F(StopHeadless, CopiesATreeDeeperThanTheOpenFilesAllowed) {
    constexpr int depth = 3000;
    ASSERT_TRUE(makeDeepCopySource(work / "src", depth));
    const std::string path =
        writeScript({{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"}});
    const std::string program = TASKLANE_BINARY;
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("HOME", home.path().c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), "--exit-status", "-execute", path.c_str(),
                nullptr);
        ::_exit(127);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(deepestWholeLevel(work / "dst"), depth - 1);

    // The trees are too deep for the test's own clean-up; the program's DelTree removes them.
    const std::string cleanup = writeScript({{.command = "DelTree", .filename = work / "src"},
                                             {.command = "DelTree", .filename = work / "dst"}});
    EXPECT_EQ(runToEnd({TASKLANE_BINARY, "--exit-status", "-execute", cleanup}, env).exitCode, 0);
}

} // namespace
