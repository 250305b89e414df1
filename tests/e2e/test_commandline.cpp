// Runs the built program from a temporary program folder, as a user would, without a display.
#include "support/batchitems.h"
#include "support/externaltools.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "support/terminalrun.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The item the tests below write by hand spans this many lines: command with target, two blanks,
// "0", three blanks and "Normal".
constexpr std::size_t LinesPerGroup = 8; // the lines of one item

// Each test gets three fresh temporary folders: one holding a copy of the program and its settings
// file, a work folder for scripts and their targets, and a home folder for per-user state.
class CommandLine : public testing::Test {
  protected:
    // The program folder is made world-readable and the work folder world-writable so that the run
    // under another user id in UnreadableScriptForAnOrdinaryUser can start the program and create
    // its state folder inside work.
    void SetUp() override {
        ::chmod(programDir.path().c_str(), 0755);
        ::chmod(work.path().c_str(), 0777);
        // The program is copied rather than run in place so that Tasklane.ini beside it is this
        // test's own file; tests that write settings put them there, and the run picks them up.
        fs::copy_file(TASKLANE_BINARY, program());
        // HOME and the XDG folders point into the temporary home so that no run reads or writes
        // the tester's own configuration or run history; the history then lives under
        // home/state/tasklane.
        env = headlessEnvironment();
        env["HOME"] = home.path();
        env["XDG_CONFIG_HOME"] = home / "config";
        env["XDG_STATE_HOME"] = home / "state";
    }
    std::string program() const { return programDir / "tasklane"; }
    std::string settingsFile() const { return programDir / "Tasklane.ini"; }

    // args is taken by value so the program path can be put first as argv[0]; the result carries
    // the exit code, standard output, standard error and peak memory.
    ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), program());
        return runToEnd(args, env);
    }
    // Returns the full path so it can be passed straight to the program; calling it again with the
    // same name overwrites the file.
    std::string writeScript(const std::string& name, const std::string& text) {
        writeFile(work / name, text);
        return work / name;
    }

    TempDir programDir, work, home;
    Environment env;
};

} // namespace

// Of the three items, the switched-off second one is skipped and prints nothing; a run with
// -execute creates neither the settings file nor the config folder.
TEST_F(CommandLine, ExecuteRunsTheScriptAndWritesNoSettings) {
    const std::string path = writeScript(
        "job.tln",
        scriptTextOf({{.command = "MakeDir", .filename = (work / "a/b")},
                      {.command = "MakeDir", .filename = (work / "off"), .enabled = false},
                      {.command = "Delete", .filename = (work / "*.log")}}));
    // Gives the Delete mask one match, so its per-file "deleted" line appears in the output.
    writeFile(work / "x.log", "");
    const auto result = run({"-execute", path});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Creating Directory " + (work / "a/b") + "...\n" + "Deleting file(s) " +
                              (work / "*.log") + "...\n" + (work / "x.log") + " deleted.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_directory(work / "a/b"));
    EXPECT_FALSE(fs::exists(work / "off"));
    EXPECT_FALSE(fs::exists(work / "x.log"));
    EXPECT_FALSE(fs::exists(settingsFile()));
    EXPECT_FALSE(fs::exists(home / "config"));
}

// Status lines are a report: a reader that has gone (`| head -1`) does not end the run.
TEST_F(CommandLine, AClosedStandardOutputDoesNotEndTheRun) {
    const std::string path =
        writeScript("job.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "one")},
                                             {.command = "MakeDir", .filename = (work / "two")}}));
    // The reader is gone before the first line.
    ChildProcess child(program(), {"-execute", path}, {.env = env, .outputReaderGone = true});
    // waitExit yields no value if the child has not ended within 60 seconds, and the ASSERT stops
    // the test before that empty status is read.
    const auto status = child.waitExit(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    // Checks for a normal exit with code 0 and not an end by signal, which is the default outcome
    // of writing to a pipe that has no reader.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(fs::is_directory(work / "one"));
    EXPECT_TRUE(fs::is_directory(work / "two"));
}

TEST_F(CommandLine, SwitchesInAnyCaseAndABarePathRun) {
    // n numbers each round's folder and script: the folder name reads n first, then the n++ in the
    // script name moves it on, so round 0 makes made0 from script s0.
    int n = 0;
    // The last prefix is empty, so the script path alone is the first argument.
    for (const std::vector<std::string>& prefix :
         {std::vector<std::string>{"-execute"}, {"-EXECUTE"}, {"-eXeCuTe"}, {}}) {
        const std::string folder = work / ("made" + std::to_string(n));
        auto args = prefix;
        args.push_back(writeScript("s" + std::to_string(n++),
                                   scriptTextOf({{.command = "MakeDir", .filename = folder}})));
        EXPECT_EQ(run(args).exitCode, 0);
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
}

// One start-up case: arguments that may hold the <folder> and <missing> placeholders, and the
// exact text expected on standard error.
struct StartCase {
    std::vector<std::string> args;
    std::string err;
};
class Starts : public CommandLine, public testing::WithParamInterface<StartCase> {};

TEST_P(Starts, ReportOnStandardErrorAndEndWithZero) {
    auto args = GetParam().args;
    // The placeholders are swapped here because the work folder's path exists only once the
    // fixture has run.
    for (auto& a : args) {
        if (a == "<folder>") {
            a = work.path();
        } else if (a == "<missing>") {
            a = work / "missing.tln";
        }
    }
    const auto result = run(args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, GetParam().err);
    // No start-up path, not even one that ends in an error, may write the settings file.
    EXPECT_FALSE(fs::exists(settingsFile()));
}

const std::string notFound = "Tasklane: Batchfile not found!\n";
const std::string needsDisplay = "Tasklane: the editor needs a display; to run a script without "
                                 "one, use: tasklane -execute <script.tln>\n";

// -execute with a missing file, no file or a folder each gives the not-found line; -EDIT reports
// the missing file and then, like every other start in this headless environment, that the editor
// needs a display.
INSTANTIATE_TEST_SUITE_P(Arguments, Starts,
                         testing::Values(StartCase{{"-execute", "<missing>"}, notFound},
                                         StartCase{{"-execute"}, notFound},
                                         StartCase{{"-execute", "<folder>"}, notFound},
                                         StartCase{{"-EDIT", "<missing>"}, notFound + needsDisplay},
                                         StartCase{{"<folder>"}, needsDisplay},
                                         StartCase{{"<missing>"}, needsDisplay},
                                         StartCase{{"-other", "x"}, needsDisplay},
                                         StartCase{{}, needsDisplay}));

TEST_F(CommandLine, BadScriptsAreReportedAndNothingRuns) {
    std::string junk(8192, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) {
        // Each byte is (i * 131 + 7) mod 256; since 131 is odd, every 256 consecutive bytes take
        // all 256 values (bytes 0 and 1 are 7 and 138), so the file holds NULs, line ends and high
        // bytes.
        junk[i] = static_cast<char>((i * 131 + 7) % 256);
    }
    const std::string notScript = "Tasklane: Load Error - this is not a Tasklane file!\n";
    // Four inputs that are not scripts: junk bytes, an empty file, a header behind a leading NUL
    // (the length 15 keeps the NUL that a C-string constructor would stop at) and 1 MiB of x with
    // no line end; each must give only the load error and exit code 0.
    for (const auto& [name, text] :
         {std::pair{"junk.tln", junk}, std::pair{"empty.tln", std::string()},
          std::pair{"nul.tln", std::string("\0Tasklane 3.0\r\n", 15)},
          std::pair{"long.tln", std::string(1 << 20, 'x')}}) {
        const auto result = run({"-execute", writeScript(name, text)});
        EXPECT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(result.err, notScript) << name;
        EXPECT_EQ(result.out, "") << name;
    }
    // CR-only line ends and a huge target are still a script.
    const std::string crOnly = "Tasklane 3.0\rMakeDir " + (work / "cr") + "\r\r\r0\r\r\r\rNormal\r";
    // This is the same eight-line item as in the BlankLines test, with each line ended by a lone
    // CR; standard error must stay empty and the folder must be made.
    EXPECT_EQ(run({"-execute", writeScript("cr.tln", crOnly)}).err, "");
    EXPECT_TRUE(fs::is_directory(work / "cr"));
}

// Loading needs memory for the items a script yields, not for every line it reads: 20 MB of
// blank lines, in each kind of line end, before one item.
class BlankLines : public CommandLine, public testing::WithParamInterface<std::string> {};

TEST_P(BlankLines, CostNoMemoryPerLine) {
    const std::string& lineEnd = GetParam();
    // The padding is 20 MiB of line ends, rounded down to whole groups of LinesPerGroup lines: for
    // "\r\n" that is 20971520 / 2 = 10485760 lines, already a multiple of 8; for "\n" or "\r" it
    // is 20971520 lines.
    const std::size_t blankLines = (20u << 20) / lineEnd.size() / LinesPerGroup * LinesPerGroup;
    std::string text = "Tasklane 3.0" + lineEnd;
    // A single reservation covers the header, the padding and the item, so building the 20 MiB
    // text avoids repeated regrowth; the 256 extra bytes leave room for the item lines.
    text.reserve(text.size() + blankLines * lineEnd.size() + 256);
    for (std::size_t i = 0; i < blankLines; ++i) {
        text += lineEnd;
    }
    // Eight lines, so the script ends on a whole item.
    for (const auto& line :
         {"MakeDir " + (work / "made"), std::string(), std::string(), std::string("0"),
          std::string(), std::string(), std::string(), std::string("Normal")}) {
        text += line + lineEnd;
    }
    const auto result = run({"-execute", writeScript("blank.tln", text)});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::is_directory(work / "made"));
    // Peak memory is reported in kilobytes, so the bound is 100 MiB, while the script file alone
    // is 20 MiB.
    EXPECT_LT(result.peakKilobytes, 100 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, BlankLines, testing::Values("\r\n", "\n", "\r"), [](const auto& lineEnd) {
        // Test names may hold only letters, digits and underscores, so each line end gets a
        // readable name instead of its raw bytes.
        return std::string(lineEnd.param == "\r\n" ? "CrLf" : lineEnd.param == "\n" ? "Lf" : "Cr");
    });

TEST_F(CommandLine, AnErrorThatEndsTheRunIsReportedOnStandardError) {
    writeFile(work / "a.txt", "a");
    // A Copy to a bare name with no slash ends the whole run with an error on standard error; the
    // announcing line is printed first, the MakeDir after it never runs, and without --exit-status
    // the exit code is still 0.
    const auto result =
        run({"-execute",
             writeScript(
                 "stop.tln",
                 scriptTextOf(
                     {{.command = "Copy", .filename = (work / "*.txt"), .parameter = "barename"},
                      {.command = "MakeDir", .filename = (work / "after")}}))});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Copying " + (work / "*.txt") + " to barename...\n");
    EXPECT_EQ(result.err, "Tasklane: Unable to create directory\n");
    EXPECT_FALSE(fs::exists(work / "after"));
}

TEST_F(CommandLine, UnreadableScriptForAnOrdinaryUser) {
    const std::string path = writeScript(
        "private.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "no")}}));
    // Mode 0600 comes first so that, when the tester is root, the file is still one that no other
    // user can read.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // A tester who is not root owns the file, so only mode 0000 makes it unreadable to the run.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    }
    // As root, the run is dropped to uid and gid 65534 with no supplementary groups, since root
    // reads files whatever their mode.
    auto args = std::vector<std::string>{toolPath("setpriv"),
                                         "--reuid=65534",
                                         "--regid=65534",
                                         "--clear-groups",
                                         program(),
                                         "-execute",
                                         path};
    if (::geteuid() != 0) {
        // Without root, setpriv cannot change ids, so its name and its three options are removed
        // and the program runs as the tester.
        args.erase(args.begin(), args.begin() + 4);
    }
    env["XDG_STATE_HOME"] = work / "state"; // a run history that user may write
    const auto result = runToEnd(args, env);
    EXPECT_EQ(result.exitCode, 0);
    // An unreadable script gives this message rather than the not-found one, and its item never
    // runs.
    EXPECT_EQ(result.err, "Tasklane: Load Error - file probably in use!\n");
    EXPECT_FALSE(fs::exists(work / "no"));
}

TEST_F(CommandLine, GarbageSettingsGiveDefaultsAndStayUntouched) {
    // Leading control bytes, an unclosed section, NULs, 100000 '=' characters and a value cut
    // short must neither stop the run nor change the defaults, so the status line is still shown.
    std::string garbage = "\x01\x02[Options\r\nShowMess=maybe\r\n";
    garbage += std::string("\0\0\xff\xfe", 4) + std::string(100000, '=') + "\n[Form]\nLeft=0x";
    writeFile(settingsFile(), garbage);
    const std::string path =
        writeScript("s.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "g")}}));
    const auto result = run({"-execute", path});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Creating Directory " + (work / "g") + "...\n");
    // The file is read back byte for byte: the run must not rewrite or repair it.
    EXPECT_EQ(readFile(settingsFile()), garbage);
}

TEST_F(CommandLine, SettingsChooseWhatIsShown) {
    const std::string path =
        writeScript("s.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "q")}}));
    // With ShowMess=0x0 the run prints no status lines yet still does its work.
    writeFile(settingsFile(), "[Options]\r\nShowMess=0x0\r\n");
    auto result = run({"-execute", path});
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::is_directory(work / "q"));
    // ShowProgress=0 also leaves standard output empty even with ShowMess=1; this second run
    // repeats the script on a folder that now exists.
    writeFile(settingsFile(), "[Options]\r\nShowProgress=0\r\nShowMess=1\r\n");
    result = run({"-execute", path});
    EXPECT_EQ(result.out, "");
}

TEST_F(CommandLine, ArgumentsAfterTheScriptFillTheTokens) {
    const std::string path = writeScript(
        "s.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "%1%-%2%-%3%")}}));
    // Arguments after the script fill %1% and %2% in order, with the space kept inside one
    // argument; %3% has no argument and stays as written.
    EXPECT_EQ(run({"-execute", path, "alpha", "two words"}).exitCode, 0);
    EXPECT_TRUE(fs::is_directory(work / "alpha-two words-%3%"));
}

// Names that would retitle a terminal window or print a fake line (after a line feed, a CR LF
// or a lone CR), in the dry run, in a masked copy's line per file, in Delete's list and in the
// status lines: one escaped line each on a terminal, the bytes as they are on a pipe.
TEST_F(CommandLine, ControlCharactersInNamesAreEscapedOnATerminalOnly) {
    // Each name as written to disk and as it must appear on a terminal, with ESC shown as \033 and
    // BEL, LF and CR shown as \a, \n and \r.
    struct Name {
        std::string bytes, shown;
    };
    const std::vector<Name> names{
        {"esc\x1b]2;PWNED\a.log", "esc\\033]2;PWNED\\a.log"},
        {"nl\nTasklane: all done.log", "nl\\nTasklane: all done.log"},
        {"crlf\r\nTasklane: all done.log", "crlf\\r\\nTasklane: all done.log"},
        {"cr\rTasklane: all done.log", "cr\\rTasklane: all done.log"},
    };
    fs::create_directory(work / "logs");
    fs::create_directory(work / "copies");
    for (const Name& name : names) {
        writeFile(work / ("logs/" + name.bytes), "");
    }
    // A Copy with a mask into a folder lists each file copied; the Delete on the same mask then
    // lists each file removed.
    const std::string path = writeScript(
        "s.tln", scriptTextOf({{.command = "Copy",
                                .filename = (work / "logs/*.log"),
                                .parameter = (work / "copies/")},
                               {.command = "Delete", .filename = (work / "logs/*.log")}}));

    // --dry-run both on a terminal and on a pipe: the first must escape every name, the second
    // must pass its bytes through.
    const std::string preview = runOnTerminal({program(), "--dry-run", path}, env);
    const std::string piped = run({"--dry-run", path}).out;
    for (const Name& name : names) {
        EXPECT_THAT(preview, testing::HasSubstr("/logs/" + name.shown + "\n"));
        EXPECT_THAT(piped, testing::HasSubstr("/logs/" + name.bytes + "\n"));
    }
    // No OSC start may survive on the terminal, so no window title can change.
    EXPECT_EQ(preview.find("\x1b]"), std::string::npos) << preview;

    // Copied, deleted, then the same again to a pipe.
    const std::string ran = runOnTerminal({program(), "-execute", path}, env);
    // The terminal run has copied and deleted every file.
    EXPECT_TRUE(fs::is_empty(work / "logs"));
    // The logs are recreated and the copies removed, so the piped run starts from the same state
    // and the copy checks below concern the piped run alone.
    for (const Name& name : names) {
        writeFile(work / ("logs/" + name.bytes), "");
        fs::remove(work / ("copies/" + name.bytes));
    }
    const auto ranPiped = run({"-execute", path});
    EXPECT_EQ(ranPiped.exitCode, 0);
    EXPECT_TRUE(fs::is_empty(work / "logs"));
    for (const Name& name : names) {
        EXPECT_THAT(ran, testing::HasSubstr(work / ("logs/" + name.shown) + " ... copied.\n"));
        EXPECT_THAT(ran, testing::HasSubstr(work / ("logs/" + name.shown) + " deleted.\n"));
        // On a pipe, each name starts a line of its own, as the line feed before it shows.
        EXPECT_THAT(ranPiped.out,
                    testing::HasSubstr("\n" + work / ("logs/" + name.bytes) + " ... copied.\n"));
        EXPECT_THAT(ranPiped.out,
                    testing::HasSubstr("\n" + work / ("logs/" + name.bytes) + " deleted.\n"));
        EXPECT_TRUE(fs::exists(work / ("copies/" + name.bytes))) << name.shown;
    }
    EXPECT_EQ(ran.find("\x1b]"), std::string::npos) << ran; // the gauge's own ESC [K aside
    // On a terminal every line is a status line or a name's: none begins with the fake text.
    EXPECT_EQ(ran.find("\nTasklane: all done"), std::string::npos) << ran;
    EXPECT_EQ(ran.find("\rTasklane: all done"), std::string::npos) << ran;
}

TEST_F(CommandLine, CtrlCStopsTheRunAndASecondEndsIt) {
    // The second item waits 30000 msec before making its folder, which leaves a window in which to
    // send the interrupt.
    const std::string path = writeScript(
        "s.tln",
        scriptTextOf({{.command = "MakeDir", .filename = (work / "before")},
                      {.command = "MakeDir", .filename = (work / "after"), .delay = "30000"}}));
    ChildProcess child(program(), {"-execute", path}, {.env = env, .captureStderr = true});
    // The run is in its delay once it says so.
    EXPECT_TRUE(
        child.readUntilLine("Halting execution for 30000 msec...", std::chrono::seconds(10)));
    EXPECT_TRUE(fs::exists(work / "before"));
    // Timing starts at the signal: the child must be gone within 5 seconds, not at the end of the
    // 30-second delay.
    const auto start = std::chrono::steady_clock::now();
    child.signal(SIGINT);
    const auto result = child.finish();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Without --exit-status, an interrupted run still ends with 0, and the delayed item is not
    // carried out.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(work / "after"));
}

// "--exit-status" in front makes the exit code tell how the run ended; without it, 0 always.
struct ExitCase {
    // Also serves as the test's name, through the name generator.
    const char* name;
    std::vector<std::string> args; // <script> is the case's script, <missing> a missing file
    // Relative values that hold a slash are put under the work folder when the test runs.
    std::vector<ItemFields> items;
    // The exit code the program must end with.
    int exitCode;
    std::string made = {}; // a folder the run must have made, under the work folder
    std::string says = {}; // a line its output must hold
    bool fullDisk = false; // standard output goes to /dev/full
};
class ExitStatus : public CommandLine, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatus, TellsHowTheRunEnded) {
    auto items = GetParam().items;
    for (auto& item : items) {
        // Only relative values holding a slash count as paths: "made/x" becomes work/made/x, while
        // "barename", "/bin/false" and "-c 'kill -9 $$'" are left as they are.
        for (std::string* field : {&item.filename, &item.parameter}) {
            if (!field->empty() && field->front() != '/' && field->find('/') != std::string::npos) {
                *field = work / *field;
            }
        }
    }
    // in/a.txt gives the Copy mask one match, while in/none.txt is never created, so the Rename
    // items fail.
    fs::create_directory(work / "in");
    writeFile(work / "in/a.txt", "a");
    const std::string script = writeScript("s.tln", scriptTextOf(items));
    auto args = GetParam().args;
    for (auto& a : args) {
        a = a == "<script>" ? script : a == "<missing>" ? (work / "missing.tln") : a;
    }
    if (GetParam().fullDisk) {
        // The shell points standard output at /dev/full, where every write fails with no space
        // left, then execs the program with program() as $0 and the case's arguments as $@, so the
        // exit code is the program's own.
        args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", program()});
    } else {
        args.insert(args.begin(), program());
    }
    const auto result = runToEnd(args, env);
    // On a mismatch both streams are printed, to show what the run said.
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    if (!GetParam().made.empty()) {
        EXPECT_TRUE(fs::is_directory(work / GetParam().made)) << result.out << result.err;
    }
    if (!GetParam().says.empty()) {
        EXPECT_THAT(result.out + result.err, testing::HasSubstr(GetParam().says + "\n"));
    }
}

const std::vector<ItemFields> madeFolder = {{.command = "MakeDir", .filename = "made/x"}};
// The Rename of a missing file fails but the run goes on, so the MakeDir after it still makes
// made/x.
const std::vector<ItemFields> failedRename = {
    {.command = "Rename", .filename = "in/none.txt", .parameter = "in/b.txt"},
    {.command = "MakeDir", .filename = "made/x"}};
// A Copy to a bare name ends the run on an error, as in
// AnErrorThatEndsTheRunIsReportedOnStandardError.
const std::vector<ItemFields> endedOnError = {
    {.command = "Copy", .filename = "in/*.txt", .parameter = "barename"}};
const std::vector<ItemFields> failedButSwitchedOff = {
    {.command = "Rename", .filename = "in/none.txt", .parameter = "in/b.txt", .enabled = false}};
const std::vector<ItemFields> argumentFolder = {{.command = "MakeDir", .filename = "made/%1%"}};
// An item with no command runs the file it names; with wait set, the run learns that /bin/false
// ended with code 1.
const std::vector<ItemFields> waitedFailure = {{.filename = "/bin/false", .wait = true},
                                               {.command = "MakeDir", .filename = "made/x"}};
// The shell kills itself with signal 9, so it ends by signal rather than with an exit code.
const std::vector<ItemFields> waitedKilled = {
    {.filename = "/bin/sh", .parameter = "-c 'kill -9 $$'", .wait = true}};
// The program is not waited for, so its exit code never reaches the run's outcome.
const std::vector<ItemFields> failureNotWaitedFor = {{.filename = "/bin/false"}};
// What the program reports when standard output is /dev/full.
const std::string writeError = "Tasklane: write error: No space left on device";

// With --exit-status, in any case: 0 for success, 1 for a failed or erroring item or a waited
// program that failed or was killed, 2 for a missing or unnamed script; a dry run of a failing
// script is 0, the switch after the script is only an argument, and output that cannot be written
// gives 1 even without it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ExitStatus,
    testing::Values(
        ExitCase{"Succeeded", {"--exit-status", "-execute", "<script>"}, madeFolder, 0},
        ExitCase{"BarePath", {"--Exit-Status", "<script>"}, madeFolder, 0},
        ExitCase{
            "ItemFailed", {"--exit-status", "-execute", "<script>"}, failedRename, 1, "made/x"},
        ExitCase{"ItemFailedBarePath", {"--EXIT-STATUS", "<script>"}, failedRename, 1},
        ExitCase{"ItemFailedWithoutSwitch", {"-execute", "<script>"}, failedRename, 0},
        ExitCase{
            "SwitchedOffItemsDoNotCount", {"--exit-status", "<script>"}, failedButSwitchedOff, 0},
        ExitCase{"ErrorEndedTheRun", {"--exit-status", "-execute", "<script>"}, endedOnError, 1},
        ExitCase{"ArgumentsStillFollowTheScript",
                 {"--exit-status", "-execute", "<script>", "alpha"},
                 argumentFolder,
                 0,
                 "made/alpha"},
        ExitCase{"MissingScript", {"--exit-status", "-execute", "<missing>"}, madeFolder, 2},
        ExitCase{"MissingScriptWithoutSwitch", {"-execute", "<missing>"}, madeFolder, 0},
        ExitCase{"NoScriptNamed", {"--exit-status", "-execute"}, madeFolder, 2},
        ExitCase{"DryRunOfAScriptThatWouldFail",
                 {"--exit-status", "--dry-run", "<script>"},
                 failedRename,
                 0},
        ExitCase{
            "DryRunOfAMissingScript", {"--exit-status", "--dry-run", "<missing>"}, madeFolder, 2},
        ExitCase{"SwitchAfterTheScriptIsAnArgument",
                 {"-execute", "<script>", "--exit-status"},
                 failedRename,
                 0},
        ExitCase{"MissingScriptAsABarePath", {"--exit-status", "<missing>"}, madeFolder, 2},
        ExitCase{"WaitedProgramFailed",
                 {"--exit-status", "<script>"},
                 waitedFailure,
                 1,
                 "made/x",
                 "/bin/false ended with exit code 1"},
        ExitCase{"WaitedProgramEndedBySignal",
                 {"--exit-status", "<script>"},
                 waitedKilled,
                 1,
                 "",
                 "/bin/sh was ended by signal 9"},
        ExitCase{"WaitedProgramFailedWithoutSwitch", {"<script>"}, waitedFailure, 0, "made/x"},
        ExitCase{"ProgramNotWaitedForNeverCounts",
                 {"--exit-status", "<script>"},
                 failureNotWaitedFor,
                 0},
        ExitCase{"HelpNotWritten", {"--help"}, {}, 1, "", writeError, true},
        ExitCase{"VersionNotWritten", {"--version"}, {}, 1, "", writeError, true},
        ExitCase{
            "DryRunNotWritten", {"--dry-run", "<script>"}, madeFolder, 1, "", writeError, true},
        ExitCase{"DryRunNotWrittenWithSwitch",
                 {"--exit-status", "--dry-run", "<script>"},
                 madeFolder,
                 1,
                 "",
                 writeError,
                 true},
        ExitCase{"RunGoesOnWithoutItsOutput",
                 {"--exit-status", "-execute", "<script>"},
                 madeFolder,
                 0,
                 "made/x",
                 "",
                 true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CommandLine, ExitStatusOfABadScriptAndOfAStop) {
    // With --exit-status, a script that does not load gives 2, the same as a missing one.
    const auto bad = run({"--exit-status", "-execute", writeScript("bad.tln", "not a script\n")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, "Tasklane: Load Error - this is not a Tasklane file!\n");

    const std::string path = writeScript(
        "s.tln",
        scriptTextOf({{.command = "MakeDir", .filename = (work / "before")},
                      {.command = "MakeDir", .filename = (work / "after"), .delay = "30000"}}));
    ChildProcess child(program(), {"--exit-status", "-execute", path},
                       {.env = env, .captureStderr = true});
    EXPECT_TRUE(
        child.readUntilLine("Halting execution for 30000 msec...", std::chrono::seconds(10)));
    // With --exit-status, interrupting the delay makes the ended run exit with code 1.
    child.signal(SIGINT);
    EXPECT_EQ(child.finish().exitCode, 1);
    EXPECT_FALSE(fs::exists(work / "after"));
}

TEST_F(CommandLine, GaugeGoesToStandardErrorOnlyOnATerminal) {
    const std::string path =
        writeScript("s.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "g1")},
                                           {.command = "MakeDir", .filename = (work / "g2")}}));
    // script(1) gives the program a terminal; its output then holds both streams.
    const auto result =
        runToEnd({"/usr/bin/script", "-qec", program() + " -execute " + path, "/dev/null"}, env);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Creating Directory " + (work / "g2") + "..."), std::string::npos);
    // With two items, the gauge reads 50% after the first and 100% after the second.
    EXPECT_NE(result.out.find("] 50%"), std::string::npos);
    EXPECT_NE(result.out.find("] 100%"), std::string::npos);
}

// ---- the run history --------------------------------------------------------------------

namespace {

// A line of "--history" with its start time (which no test can know) checked for its form and
// replaced by "<time>".
std::string withoutTime(const std::string& line) {
    // History lines put the time after a four-wide run number and two spaces, so it starts at
    // index 6: "   1  " is six characters.
    const std::size_t at = 6;
    const std::string form = "dddd-dd-dd dd:dd:dd";
    // A line too short to hold a time is returned as it is, so a wrong line shows up unchanged in
    // the test's failure.
    if (line.size() < at + form.size()) {
        return line;
    }
    for (std::size_t i = 0; i < form.size(); ++i) {
        const char c = line[at + i];
        // A 'd' needs a digit and every other form character must match exactly; any mismatch
        // returns the line unchanged.
        if (form[i] == 'd' ? (c < '0' || c > '9') : c != form[i]) {
            return line;
        }
    }
    return line.substr(0, at) + "<time>" + line.substr(at + form.size());
}

std::vector<std::string> linesWithoutTimes(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // find gives npos once no line feed is left, and min turns that into the text's end, so a
        // last line without a line feed is still kept.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(withoutTime(text.substr(start, end - start)));
        // A trailing line feed ends the loop without adding an empty line, so "a\nb\n" and "a\nb"
        // both give two lines, and empty text gives none.
        start = end + 1;
    }
    return lines;
}

} // namespace

// Runs of each kind and outcome, read back as a user would: the list, newest first, and one run
// whole with the status lines it printed.
TEST_F(CommandLine, EveryRunIsRecordedAndReadBackWithHistory) {
    const std::string good =
        writeScript("good.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "new")}}));
    const std::string bad = writeScript(
        "bad.tln",
        scriptTextOf(
            {{.command = "MakeDir", .filename = (work / "made")},
             {.command = "MakeDir", .filename = (work / "off"), .enabled = false},
             {.command = "Rename", .filename = (work / "missing"), .parameter = (work / "other")},
             {.command = "MakeDir", .filename = (work / "made2")}}));
    // Three runs, oldest first: the good script by its bare path, the bad one with two arguments,
    // and a script that does not exist.
    EXPECT_EQ(run({good}).exitCode, 0);
    const auto failed = run({"-execute", bad, "one", "two"});
    EXPECT_EQ(failed.exitCode, 0);
    EXPECT_EQ(run({"-execute", (work / "gone.tln")}).exitCode, 0);

    const auto list = run({"--history"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.err, "");
    // Newest first, numbered from 1: the missing script shows as "could not load", and the bad
    // script counts 3 items because the switched-off one is left out, of which only the Rename
    // failed.
    EXPECT_EQ(linesWithoutTimes(list.out),
              (std::vector<std::string>{"   1  <time>  could not load  " + (work / "gone.tln"),
                                        "   2  <time>  1 of 3 items failed  " + bad,
                                        "   3  <time>  done  " + good}));
    // --history N lists only the newest N runs, and the switch works in any case.
    EXPECT_EQ(linesWithoutTimes(run({"--HISTORY", "1"}).out),
              (std::vector<std::string>{"   1  <time>  could not load  " + (work / "gone.tln")}));

    const auto shown = run({"--history", "--show", "2"});
    EXPECT_EQ(shown.exitCode, 0);
    std::vector<std::string> lines = linesWithoutTimes(shown.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Run 2: " + bad);
    // The second line gives the start and end times and, in parentheses, the switch the run was
    // started with.
    EXPECT_THAT(lines[1], testing::StartsWith("Started 20"));
    EXPECT_THAT(lines[1], testing::HasSubstr(" (-execute), ended 20"));
    // After the two header lines, the record holds the full argument list, the status lines the
    // run printed, and an outcome naming the failed item's row: 3, counted among all four items
    // including the switched-off one.
    lines.erase(lines.begin(), lines.begin() + 2);
    std::vector<std::string> expected = {"Arguments: -execute " + bad + " one two"};
    // The printed lines go through the same time filter, so they compare alike with the stored
    // copy.
    for (const std::string& line : linesWithoutTimes(failed.out)) {
        expected.push_back(line); // the status lines the run printed, in order
    }
    expected.push_back("Outcome: 1 of 3 items failed (row 3)");
    EXPECT_EQ(lines, expected);

    // Asking for a run that is not recorded gives exit 1; an argument that is not a number is a
    // usage error and gives exit 2.
    const auto notThere = run({"--history", "--show", "9"});
    EXPECT_EQ(notThere.exitCode, 1);
    EXPECT_EQ(notThere.err, "Tasklane: there is no run 9 in the history\n");
    const auto wrong = run({"--history", "many"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err, "Tasklane: use --history [N] or --history --show K, where N and K are "
                         "numbers from 1\n");
}

// The history can never fail or stop a run: a state folder that cannot be made gives one
// warning; KeepHistory=0 keeps no record at all; an empty history says where it would be.
TEST_F(CommandLine, HistoryNeverFailsARunAndCanBeSwitchedOff) {
    const std::string script =
        writeScript("s.tln", scriptTextOf({{.command = "MakeDir", .filename = (work / "a")},
                                           {.command = "MakeDir", .filename = (work / "b")}}));
    // Before any run, the list names where the history would be, XDG_STATE_HOME/tasklane/history;
    // listing it does not create it, as the last check shows.
    EXPECT_EQ(run({"--history"}).out,
              "No runs recorded in " + (home / "state/tasklane/history") + "\n");

    // A plain file where the state folder should go makes creating tasklane under it fail with
    // "Not a directory".
    writeFile(home / "blocked", "a file where the state folder should be");
    env["XDG_STATE_HOME"] = home / "blocked";
    // Even with --exit-status, the unwritten history leaves exit code 0, and both items still run.
    const auto blocked = run({"--exit-status", "-execute", script});
    EXPECT_EQ(blocked.exitCode, 0);
    EXPECT_EQ(blocked.err, "Tasklane: the run history was not written: " +
                               (home / "blocked/tasklane") + ": Not a directory\n");
    EXPECT_TRUE(fs::is_directory(work / "b"));

    env["XDG_STATE_HOME"] = home / "state";
    // KeepHistory=0 in the settings file beside the program turns recording off.
    writeFile(settingsFile(), "[Options]\r\nKeepHistory=0\r\n");
    const auto quiet = run({"-execute", script});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    // Neither this run nor the earlier --history listing, which both used home/state, created the
    // state folder.
    EXPECT_FALSE(fs::exists(home / "state"));
}
