// "--help", "-h", "--version" and "--dry-run" of the built program, run from a temporary program
// folder with and without a display: they print, end with 0, open no window and write no settings.
#include "startup/commandline.h"
#include "support/batchitems.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The windows module as the program looks for it beside itself.
constexpr const char* WindowsModuleName = "libtasklane-windows.so";

// The exact first line of the usage text; the help tests compare the program's first output line
// with it word for word.
const std::string usageLine =
    "Usage: tasklane [--exit-status] [script.tln | -execute script.tln [args...] |";

// If there is no newline, find returns npos and substr keeps the whole text: "a\nb" gives "a", "a"
// gives "a".
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Drops one trailing newline, then keeps what follows the last newline left: "x\ny\n" becomes
// "x\ny" and gives "y"; "" gives "".
std::string lastLine(const std::string& text) {
    const std::string body = text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
    const auto newline = body.rfind('\n');
    return newline == std::string::npos ? body : body.substr(newline + 1);
}

// Each test gets a new program folder and home folder, so no test sees files or settings from
// another.
class HelpOptions : public testing::Test {
  protected:
    // The program runs from its copy in programDir, so whatever it looks for beside itself is
    // looked for there and nowhere else.
    void SetUp() override {
        ::chmod(programDir.path().c_str(), 0755);
        // copy_file with default options throws if the target exists; it does not here only
        // because programDir is new for each test.
        fs::copy_file(TASKLANE_BINARY, programDir / "tasklane");
        env = headlessEnvironment();
        // HOME and XDG_CONFIG_HOME point into the test's own home, so any settings the program
        // wrote would land under home/config, which expectNothingWritten checks for.
        env["HOME"] = home.path();
        env["XDG_CONFIG_HOME"] = home / "config";
    }

    // A display the program would look at: the windows module beside it (when this build has
    // one) and a window system named. The platform named is not installed, so no window can
    // appear whatever the start does.
    void withDisplay() {
        const std::string module = std::string(TASKLANE_TEST_HELPERS) + "/" + WindowsModuleName;
        // A build without the module still runs the display tests; expectNothingWritten tests
        // whether the module exists, so both cases expect the right listing.
        if (fs::exists(module)) {
            // Called at most once per test: a second call would find the module already in place
            // and copy_file would throw.
            fs::copy_file(module, programDir / WindowsModuleName);
        }
        env["DISPLAY"] = ":97";
        env["QT_QPA_PLATFORM"] = "tasklane-no-such-platform";
    }

    // Runs the copied program; one that has not ended after 30 seconds is killed.
    ProcessResult run(const std::string& program, const std::vector<std::string>& args) {
        // The program path becomes argv[0]; ChildProcess gets it apart from the remaining
        // arguments.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess child(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()),
                           {.env = env, .captureStderr = true});
        std::promise<void> ended;
        // The guard waits on the future for up to 30 seconds; if finish returns first, set_value
        // wakes it and it ends without signalling.
        std::thread guard([&child, done = ended.get_future()] {
            if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
                // Killing the child makes finish return, so a hanging program fails its test
                // instead of stalling the suite.
                child.signal(SIGKILL);
            }
        });
        const ProcessResult result = child.finish();
        // set_value must come before join: without it the guard would sleep the full 30 seconds on
        // every run, and the join keeps child alive for as long as the guard may still signal it.
        ended.set_value();
        guard.join();
        return result;
    }
    // Runs the copy in programDir; the installed-layout test calls the first form with a path
    // deeper inside it.
    ProcessResult run(const std::vector<std::string>& args) {
        return run(programDir / "tasklane", args);
    }

    // Nothing but the program (and what the test put there) is in its folder, and no settings
    // folder was made for the user.
    void expectNothingWritten(const std::vector<std::string>& programFolder = {"tasklane"}) {
        // By default the only entry allowed is the program; a test that put more there passes
        // those names too.
        std::vector<std::string> expected = programFolder;
        if (fs::exists(programDir / WindowsModuleName)) {
            expected.push_back(WindowsModuleName);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entriesOf(programDir.path()), expected);
        // Tasklane.ini beside the program and the config folder under home are the two places
        // checked for settings.
        EXPECT_FALSE(fs::exists(programDir / "Tasklane.ini"));
        EXPECT_FALSE(fs::exists(home / "config"));
    }

    // fs::canonical resolves symbolic links and "." or ".." parts, so the expected text is the
    // fully resolved folder; it throws if the folder does not exist.
    std::string canonicalProgramDir() const { return fs::canonical(programDir.path()).string(); }

    TempDir programDir, home;
    Environment env;
};

} // namespace

// Case does not matter ("--HELP", "-H", "--Version"), only the first argument decides, and
// whatever follows it is ignored.
TEST(HelpSwitches, AreReadBeforeAnythingElse) {
    EXPECT_EQ(ParseCommandLine({"--help"}).mode, StartMode::Help);
    EXPECT_EQ(ParseCommandLine({"-h"}).mode, StartMode::Help);
    EXPECT_EQ(ParseCommandLine({"--HELP", "more"}).mode, StartMode::Help);
    EXPECT_EQ(ParseCommandLine({"-H"}).mode, StartMode::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).mode, StartMode::Version);
    // Two switches: the first one, "--Version", wins over the "-h" after it.
    EXPECT_EQ(ParseCommandLine({"--Version", "-h"}).mode, StartMode::Version);
    // Only the first argument counts, and only these exact words.
    EXPECT_EQ(ParseCommandLine({"-help"}).mode, StartMode::Normal);
    EXPECT_EQ(ParseCommandLine({"--helpme"}).mode, StartMode::Normal);
    EXPECT_EQ(ParseCommandLine({"-v"}).mode, StartMode::Normal);
    // "--help" in second place is an ordinary argument, so this is a normal start.
    EXPECT_EQ(ParseCommandLine({"-edit", "--help"}).mode, StartMode::Normal);
    // Help and Version only print; the starts that run or edit a script do not.
    EXPECT_TRUE(PrintsOnly(StartMode::Help));
    EXPECT_TRUE(PrintsOnly(StartMode::Version));
    EXPECT_FALSE(PrintsOnly(StartMode::Normal));
    EXPECT_FALSE(PrintsOnly(StartMode::Execute));
    EXPECT_FALSE(PrintsOnly(StartMode::Edit));
}

TEST(HelpSwitches, DryRunTakesTheScriptThatFollows) {
    TempDir dir;
    writeFile(dir / "a.tln", "Tasklane 3.0\r\n");
    writeFile(dir / "--dry-run", "Tasklane 3.0\r\n");
    for (const char* word : {"--dry-run", "--DRY-RUN", "--Dry-Run"}) {
        // The extra "x" after the script does not change the mode or the script path.
        const CommandLine line = ParseCommandLine({word, dir / "a.tln", "x"});
        EXPECT_EQ(line.mode, StartMode::DryRun) << word;
        EXPECT_EQ(line.scriptPath, dir / "a.tln") << word;
        EXPECT_FALSE(line.scriptNotFound) << word;
    }
    // A missing script and no script at all both set scriptNotFound instead of changing the mode.
    EXPECT_TRUE(ParseCommandLine({"--dry-run", dir / "none.tln"}).scriptNotFound);
    EXPECT_TRUE(ParseCommandLine({"--dry-run"}).scriptNotFound);
    EXPECT_TRUE(PrintsOnly(StartMode::DryRun));
    // The switch wins over a file of its name, as help does.
    EXPECT_EQ(ParseCommandLine({"--dry-run"}).mode, StartMode::DryRun);
    // One dash is not the switch, even with a script after it.
    EXPECT_EQ(ParseCommandLine({"-dry-run", dir / "a.tln"}).mode, StartMode::Normal);
}

TEST(HelpSwitches, UsageNamesTheStartsThePlaceholdersAndThePages) {
    const std::string text = UsageText("/usr/share/tasklane/help/");
    EXPECT_EQ(firstLine(text), usageLine);
    // The usage part ends at the first blank line; the start switches must be named there, not
    // only further down.
    const std::string usage = text.substr(0, text.find("\n\n"));
    for (const char* start : {"--exit-status", "-execute", "-edit", "--dry-run"}) {
        EXPECT_NE(usage.find(start), std::string::npos) << start;
    }
    // The last line is the folder given to UsageText with "index.html" appended.
    EXPECT_EQ(lastLine(text), "Help pages: /usr/share/tasklane/help/index.html");
    for (const char* part :
         {"\n  tasklane                ", "\n  tasklane script.tln     ",
          "\n  tasklane -execute script.tln [args...]   ", "\n  tasklane -edit script.tln     ",
          "\n  tasklane --dry-run script.tln [args...]  prints what each item would do now",
          "%yyyy% %yy% %mm% %mmm% %ddd% %dd% %hh% %nn% %ss%", "%1% %2% ...",
          "%programfiles% (/opt/)", "%NAME%"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // With an empty folder the last line says the pages are not installed.
    EXPECT_EQ(lastLine(UsageText("")), "Help pages: not installed.");
    EXPECT_EQ(VersionText(), "Tasklane 4.3.0.0\n");
}

// No help folder is beside the copy, so the whole output must equal UsageText("") exactly.
TEST_F(HelpOptions, HelpWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        const auto result = run({option});
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(firstLine(result.out), usageLine) << option;
        EXPECT_EQ(lastLine(result.out), "Help pages: not installed.") << option;
        EXPECT_EQ(result.out, UsageText("")) << option;
        EXPECT_EQ(result.err, "") << option;
    }
    expectNothingWritten();
}

// An empty stderr shows the start never reached the window system, whose named platform does not
// exist.
TEST_F(HelpOptions, HelpWithADisplayOpensNoWindow) {
    withDisplay();
    for (const char* option : {"--help", "-h", "-H"}) {
        const auto result = run({option});
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(firstLine(result.out), usageLine) << option;
        EXPECT_EQ(result.err, "") << option;
    }
    expectNothingWritten();
}

TEST_F(HelpOptions, VersionWithAndWithoutADisplay) {
    auto result = run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Tasklane 4.3.0.0\n");
    EXPECT_EQ(result.err, "");
    withDisplay();
    // The argument after "--version" is ignored, and the output is the same with a display as
    // without one.
    result = run({"--version", "ignored"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Tasklane 4.3.0.0\n");
    EXPECT_EQ(result.err, "");
    expectNothingWritten();
}

TEST_F(HelpOptions, HelpNamesThePagesBesideTheProgram) {
    // Pages copied beside the program are named by their resolved path; the folder is then allowed
    // in the listing.
    fs::copy(std::string(TASKLANE_TEST_HELPERS) + "/help", programDir / "help");
    const auto result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(lastLine(result.out), "Help pages: " + canonicalProgramDir() + "/help/index.html");
    expectNothingWritten({"help", "tasklane"});
}

TEST_F(HelpOptions, HelpNamesTheInstalledPages) {
    // The installed layout: <prefix>/lib/tasklane/tasklane, <prefix>/share/tasklane/help/.
    fs::create_directories(programDir / "lib/tasklane");
    fs::create_directories(programDir / "share/tasklane");
    fs::copy(std::string(TASKLANE_TEST_HELPERS) + "/help", programDir / "share/tasklane/help");
    fs::copy_file(TASKLANE_BINARY, programDir / "lib/tasklane/tasklane");
    // Started from lib/tasklane, the program finds the pages two folders up under share/tasklane.
    const auto result = run(programDir / "lib/tasklane/tasklane", {"-h"});
    EXPECT_EQ(result.exitCode, 0);
    // Named without "..", as the user would write it.
    EXPECT_EQ(lastLine(result.out),
              "Help pages: " + canonicalProgramDir() + "/share/tasklane/help/index.html");
    // Only the program's own folder is listed, since programDir now also holds lib and share.
    EXPECT_EQ(entriesOf(programDir / "lib/tasklane"), std::vector<std::string>{"tasklane"});
    EXPECT_FALSE(fs::exists(home / "config"));
}

TEST_F(HelpOptions, OtherArgumentsKeepTheirMeaning) {
    // Not a help switch: a normal start, which needs a display here.
    const auto result = run({"-help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Tasklane: the editor needs a display; to run a script without one, "
                          "use: tasklane -execute <script.tln>\n");
    expectNothingWritten();
}

// The preview of a script on the command line: plain text on standard output, nothing changed,
// with and without a display.
TEST_F(HelpOptions, DryRunPrintsEachItemAndChangesNothing) {
    TempDir work;
    fs::create_directories(work / "logs");
    writeFile(work / "logs/a.log", "a");
    writeFile(work / "keep.txt", "keep");
    const std::string w = work.path();
    // Item 2 is switched off and so prints nothing; %1% and %2% become "first" and "second" from
    // the command line, and %TL_DRYRUN_WORD% is read from the environment set below.
    writeFile(work / "batch.tln",
              scriptTextOf({
                  {.command = "Delete", .filename = w + "/logs/*.log"},
                  {.command = "MakeDir", .filename = w + "/made/%1%", .enabled = false},
                  {.command = "Copy", .filename = w + "/keep.txt", .parameter = w + "/%1%.txt"},
                  {.command = "DelTree", .filename = w + "/logs", .delay = "250"},
                  {.command = "Run", .filename = "/bin/echo", .parameter = "'a b' %2%"},
                  {.command = "Text to Clipboard", .filename = "%TL_DRYRUN_WORD% %1%"},
              }));
    env["TL_DRYRUN_WORD"] = "hello";
    // Item 4 counts 0 entries because item 1 would already have deleted a.log; item 5 shows the
    // quoted 'a b' as one argument.
    const std::string expected = "Item 1: Delete " + w +
                                 "/logs/*.log\n"
                                 "  would delete 1 file\n"
                                 "    " +
                                 w +
                                 "/logs/a.log\n"
                                 "\n"
                                 "Item 3: Copy " +
                                 w +
                                 "/keep.txt\n"
                                 "  would copy 1 file\n"
                                 "    " +
                                 w + "/keep.txt -> " + w +
                                 "/first.txt\n"
                                 "\n"
                                 "Item 4: DelTree " +
                                 w +
                                 "/logs (after 250 ms)\n"
                                 "  would delete the folder " +
                                 w +
                                 "/logs with 0 entries in it\n"
                                 "    " +
                                 w +
                                 "/logs as item 1 leaves it\n"
                                 "\n"
                                 "Item 5: Run /bin/echo\n"
                                 "  would start /bin/echo\n"
                                 "    argument 1: a b\n"
                                 "    argument 2: second\n"
                                 "\n"
                                 "Item 6: Text to Clipboard hello first\n"
                                 "  would put this text on the clipboard\n"
                                 "    hello first\n";
    const auto before = entriesOf(w);
    // Both runs expect the same text; withDisplay puts the module in programDir, not in work, so
    // the listing of work is not affected.
    for (const bool display : {false, true}) {
        if (display) {
            withDisplay();
        }
        const auto result = run({"--dry-run", work / "batch.tln", "first", "second"});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
    }
    // After two previews, first.txt was not made and a.log is still there with its old content.
    EXPECT_EQ(entriesOf(w), before);
    EXPECT_EQ(readFile(work / "logs/a.log"), "a");
    expectNothingWritten();
}

TEST_F(HelpOptions, DryRunOfAMissingOrForeignScriptSaysWhy) {
    TempDir work;
    writeFile(work / "foreign.txt", "not a script\r\n");
    // A missing script and a file without the script header each end with 0, print nothing on
    // stdout and give their reason on stderr.
    auto result = run({"--dry-run", work / "none.tln"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Tasklane: Batchfile not found!\n");
    result = run({"--dry-run", work / "foreign.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Tasklane: Load Error - this is not a Tasklane file!\n");
    // A file that holds only the header has no items, so the preview says that nothing would run;
    // the exit code is not checked here.
    writeFile(work / "empty.tln", "Tasklane 3.0\r\n");
    result = run({"--dry-run", work / "empty.tln"});
    EXPECT_EQ(result.out, "No item is switched on: nothing would run.\n");
    expectNothingWritten();
}
