// Status lines of a headless run on a pipe: a copy's line per file is held back and written in
// blocks, which must still give every line whole, in the order of the work, before the output of
// a program the run starts, and before the program ends on a signal.
#include "common/textlines.h"
#include "support/headlessrun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool hasRegularFile(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            return true;
        }
    }
    return false;
}

class StatusLines : public HeadlessRunTest {
  protected:
    // `count` files of 100 bytes in work/src, named f0, f1, ...
    void makeSources(int count) {
        for (int i = 0; i < count; ++i) {
            writeFile(work / ("src/f" + std::to_string(i)), std::string(100, 'a' + i % 26));
        }
    }
    std::string copiedLine(const std::string& name) {
        return work / ("src/" + name) + " ... copied.";
    }
};

} // namespace

// The lines of a tree copy and of a single file come out before what the started program
// writes to the same output, and the next item's line after it.
TEST_F(StatusLines, AStartedProgramWritesAfterTheLinesBeforeIt) {
    makeSources(20);
    const std::string path = writeScript(
        {{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"},
         {.command = "Copy", .filename = work / "src/f0", .parameter = work / "one"},
         {.command = "Run", .filename = "/bin/echo", .parameter = "from the child", .wait = true},
         {.command = "MakeDir", .filename = work / "made"}});
    const auto result = runToEnd({TASKLANE_BINARY, "-execute", path}, env);
    ASSERT_EQ(result.exitCode, 0);
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 26u) << result.out;
    EXPECT_EQ(lines[0], "Copying " + (work / "src/*") + " to " + (work / "dst/") + "...");
    std::set<std::string> expected, copied(lines.begin() + 1, lines.begin() + 21);
    for (int i = 0; i < 20; ++i) {
        expected.insert(copiedLine("f" + std::to_string(i)));
    }
    EXPECT_EQ(copied, expected);
    const std::vector<std::string> tail(lines.begin() + 21, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Copying " + (work / "src/f0") + " to " + (work / "one") + "...",
                        copiedLine("f0"),
                        "Running /bin/echo...",
                        "from the child",
                        "Creating Directory " + (work / "made") + "...",
                    }));
}

// Programs started without Wait write to the same output while the run goes on: one right after
// a masked copy, whose lines are held back and partly copied ahead, and one during the next
// masked copy. Each program's line comes after the status line that started it and after every
// line before that, whole; the run's own lines keep their order.
TEST_F(StatusLines, ProgramsNotWaitedForWriteAfterTheLinesBeforeThem) {
    makeSources(300);
    fs::create_directory(work / "many");
    for (int i = 0; i < 3000; ++i) {
        writeFile(work / ("many/m" + std::to_string(i)), "m");
    }
    fs::create_directory(work / "dst2");
    const std::string path = writeScript(
        {{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"},
         {.command = "Run", .filename = "/bin/echo", .parameter = "after the copy"},
         {.command = "Run", .filename = "/bin/sh", .parameter = "-c 'sleep 0.05; echo during'"},
         {.command = "Copy", .filename = work / "many/*", .parameter = work / "dst2/"},
         {.command = "MakeDir", .filename = work / "made"}});
    const auto result = runToEnd({TASKLANE_BINARY, "-execute", path}, env);
    ASSERT_EQ(result.exitCode, 0);
    std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 1u + 300 + 1 + 1 + 1 + 1 + 3000 + 1 + 1) << "lines are not whole";

    const auto at = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto firstProgram = at("after the copy");
    const auto secondProgram = at("during");
    EXPECT_GT(firstProgram, at("Running /bin/echo..."));
    EXPECT_GT(secondProgram, at("Running /bin/sh..."));
    // Without the programs' lines, the run's lines in the order of the work.
    lines.erase(lines.begin() + std::max(firstProgram, secondProgram));
    lines.erase(lines.begin() + std::min(firstProgram, secondProgram));
    ASSERT_EQ(lines.size(), 3305u);
    EXPECT_EQ(lines[0], "Copying " + (work / "src/*") + " to " + (work / "dst/") + "...");
    std::set<std::string> expected, copied(lines.begin() + 1, lines.begin() + 301);
    for (int i = 0; i < 300; ++i) {
        expected.insert(copiedLine("f" + std::to_string(i)));
    }
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 301, lines.begin() + 304),
              (std::vector<std::string>{
                  "Running /bin/echo...",
                  "Running /bin/sh...",
                  "Copying " + (work / "many/*") + " to " + (work / "dst2/") + "...",
              }));
    expected.clear();
    copied = std::set<std::string>(lines.begin() + 304, lines.begin() + 3304);
    for (int i = 0; i < 3000; ++i) {
        expected.insert(work / ("many/m" + std::to_string(i)) + " ... copied.");
    }
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(lines[3304], "Creating Directory " + (work / "made") + "...");
}

// Ended in the middle of a tree copy, by SIGTERM, by a second Ctrl+C or by SIGKILL, the run has
// written whole lines only, each about a file that was copied whole, none twice. Except after
// SIGKILL, which leaves no moment to write, every file copied is in a line: at most the one
// file in progress is there without one.
struct Ending {
    const char* name;
    std::vector<int> signals;
    int exitCode;
    bool everyCopyReported;
    // The run stopped first, and says so in its last line; a first Ctrl+C may stop it before a
    // second one comes.
    bool stoppedLine = false;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class EndedRun : public StatusLines, public testing::WithParamInterface<Ending> {};

TEST_P(EndedRun, LeavesWholeTrueLines) {
    constexpr int files = 4000;
    makeSources(files);
    const std::string path =
        writeScript({{.command = "Copy", .filename = work / "src/*", .parameter = work / "dst/"}});
    ChildProcess::Options options;
    options.env = env;
    ChildProcess run(TASKLANE_BINARY, {"-execute", path}, options);
    const auto first = run.readLine(10s);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "Copying " + (work / "src/*") + " to " + (work / "dst/") + "...");
    // The signals come once the copy is under way: its first file is in place.
    for (int i = 0; i < 2000 && !hasRegularFile(work / "dst"); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    for (const int number : GetParam().signals) {
        run.signal(number);
    }
    const auto rest = run.readAll(30s);
    ASSERT_TRUE(rest.has_value());
    const auto status = run.waitExit(10s);
    ASSERT_TRUE(status.has_value());
    const int exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    if (GetParam().exitCode != 0 && exitCode == 0) {
        GTEST_SKIP() << "the copy ended before the signal";
    }
    EXPECT_EQ(exitCode, GetParam().exitCode);

    EXPECT_TRUE(rest->empty() || rest->back() == '\n') << "a part of a line at the end";
    std::set<std::string> reported;
    auto lines = splitLines(*rest);
    if (!lines.empty() && lines.back() == "Stopped by the user") {
        lines.pop_back();
    } else {
        EXPECT_FALSE(GetParam().stoppedLine) << "no line says that the run was stopped";
    }
    for (const auto& line : lines) {
        const std::string prefix = work / "src/";
        const std::string suffix = " ... copied.";
        ASSERT_TRUE(line.starts_with(prefix) && line.ends_with(suffix)) << line;
        const std::string name =
            line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        EXPECT_TRUE(reported.insert(name).second) << "twice: " << line;
        EXPECT_EQ(readFile(work / ("src/" + name)), readFile(work / ("dst/" + name))) << line;
    }
    if (GetParam().everyCopyReported) {
        std::size_t present = 0;
        for (const auto& entry : fs::directory_iterator(work / "dst")) {
            present += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_GE(present, reported.size());
        EXPECT_LE(present, reported.size() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedRun,
                         testing::Values(Ending{"Term", {SIGTERM}, 128 + SIGTERM, true, true},
                                         Ending{"SecondCtrlC", {SIGINT, SIGINT}, 0, true},
                                         Ending{"Kill", {SIGKILL}, 128 + SIGKILL, false}),
                         [](const auto& param) { return std::string(param.param.name); });
