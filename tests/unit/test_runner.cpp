/*
 * Tests the runner's two entry points and what they leave behind: ExecuteItem runs one command and
 * reports success, and Execute runs a whole BatchDocument, or the script file it is given, and
 * returns a RunOutcome. The SinkFixture captures status lines, the progress gauge and window, and
 * message boxes. Config.Count shows whether a run was counted. Some tests must act while a run is
 * under way. They install an EventPump in the global Pump, and its processPendingEvents is polled
 * during the run. Through it a test either stops the run with StopRequested or edits the batch
 * mid-run, then clears Pump afterwards.
 */
#include "common/eventpump.h"
#include "run/runner.h"
#include "run/startitem.h"
#include "script/batchdocument.h"
#include "script/scriptfile.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/currentfolder.h"
#include "support/recordingsinks.h"
#include "support/scopedenv.h"
#include "support/tempdir.h"
#include "support/throwawayroot.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Every test gets fresh recording sinks, an empty temporary folder and an empty batch; the
// parameterised suites below derive from it to reuse runItem and these members.
class Runner : public testing::Test {
  protected:
    // A known starting count, so 6 after Execute means the run was counted once and 5 means it was
    // not.
    void SetUp() override { Config.Count = 5; }
    bool runItem(const std::string& command, const std::string& filename,
                 const std::string& parameter = "") {
        // Recreating the progress sink and clearing its lines makes lines() hold only this one
        // item's status lines, so tests can compare the whole vector.
        sinks.progress.create();
        sinks.progress.lines.clear();
        // The working folder is empty and the priority is "Normal"; the three flags are false in
        // every call made from these tests.
        return ExecuteItem(command, filename, "", parameter, "Normal", false, false, false);
    }
    // A reference into the sink, not a copy: DelayWatch keeps it and sees lines appended while the
    // run is still going.
    const std::vector<std::string>& lines() const { return sinks.progress.lines; }

    SinkFixture sinks;
    TempDir dir;
    BatchDocument batch;
};

} // namespace

TEST_F(Runner, FileCommandsWriteTheirStatusLines) {
    const std::string folder = dir / "a/b";
    EXPECT_TRUE(runItem("MakeDir", folder));
    EXPECT_EQ(lines(), std::vector<std::string>{"Creating Directory " + folder + "..."});

    writeFile(dir / "f.txt", "x");
    EXPECT_TRUE(runItem("Rename", dir / "f.txt", dir / "g.txt"));
    EXPECT_EQ(lines(), std::vector<std::string>{"Renaming " + (dir / "f.txt") + " to " +
                                                (dir / "g.txt") + "..."});
    // f.txt no longer exists after the first rename, so renaming it again fails with the command's
    // own error line.
    EXPECT_FALSE(runItem("Rename", dir / "f.txt", dir / "h.txt"));
    EXPECT_EQ(lines().back(), "Rename error!");

    writeFile(dir / "file", "x");
    // "file" is a regular file, so no folder can be made beneath it.
    EXPECT_FALSE(runItem("MakeDir", dir / "file/sub"));
    EXPECT_EQ(lines().back(), "MakeDir error!");

    // Only g.txt matches, because f.txt was renamed and "file" has no extension. The per-file line
    // ends in CR LF, while the announcing line does not.
    EXPECT_TRUE(runItem("Delete", dir / "*.txt"));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Deleting file(s) " + (dir / "*.txt") + "...",
                                                 (dir / "g.txt") + " deleted.\r\n"}));
    EXPECT_FALSE(runItem("Delete", dir / "*.none"));
    EXPECT_EQ(lines().back(), "File not found!\r\n");

    // The trailing slash is kept in the status line, and the nested a/b goes with the tree.
    EXPECT_TRUE(runItem("DelTree", (dir / "a") + "/"));
    EXPECT_EQ(lines(), std::vector<std::string>{"Deleting directory " + (dir / "a") + "/..."});
    EXPECT_FALSE(fs::exists(dir / "a"));
    // The folder is already gone, so this second DelTree reports the delete error.
    EXPECT_FALSE(runItem("DelTree", dir / "a"));
    EXPECT_EQ(lines().back(), "Delete Error - at least one file could not be deleted!");
}

// Runs in a throw-away root folder: were a refusal to fail, only that would be wiped.
TEST_F(Runner, RootTargetsAreRefusedWithTheReason) {
    // runInThrowAwayRoot gives back no report where it cannot set up the private root, which the
    // skip below handles. The lambda makes its own /tmp and two files, so a wipe would show.
    const auto report = runInThrowAwayRoot([this] {
        fs::create_directory("/tmp");
        writeFile("/keep.txt", "x");
        writeFile("/tmp/keep.txt", "x");
        std::string text;
        // "/tmp/.." is treated as the root, and both slash and backslash drive forms are caught.
        for (const auto& [command, target] :
             {std::pair{"Delete", "/*"}, std::pair{"Delete", "C:\\*.*"}, std::pair{"DelTree", "/"},
              std::pair{"DelTree", "/tmp/.."}, std::pair{"DelTree", "c:\\"}}) {
            // Each result is recorded with its status lines, so the expected report pins both the
            // announcing line and the reason.
            text += runItem(command, target) ? "done:" : "refused:";
            for (const auto& line : lines()) {
                text += " [" + line + "]";
            }
            text += "\n";
            // The same item is also started directly; that path returns nothing, so it is judged
            // only by the files still present and the count of message boxes.
            StartItem(makeItem({.command = command, .filename = target}));
        }
        const bool kept = fs::exists("/keep.txt") && fs::exists("/tmp/keep.txt");
        return text + (kept ? "everything kept" : "files lost") + ", " +
               std::to_string(sinks.messages.boxes.size()) + " boxes";
    });
    if (!report) {
        GTEST_SKIP() << "no private mount namespace here for a throw-away root folder";
    }
    EXPECT_EQ(*report,
              "refused: [Deleting file(s) /*...] "
              "[Refused - the files of the root folder are never deleted!]\n"
              "refused: [Deleting file(s) C:\\*.*...] "
              "[Refused - the files of the root folder are never deleted!]\n"
              "refused: [Deleting directory /...] [Refused - the root folder is never deleted!]\n"
              "refused: [Deleting directory /tmp/.....] "
              "[Refused - the root folder is never deleted!]\n"
              "refused: [Deleting directory c:\\...] "
              "[Refused - the root folder is never deleted!]\n"
              "everything kept, 0 boxes");
}

// An empty name would stand for the current folder: nothing there is deleted, by a run or by
// "Start item", and the run says why.
TEST_F(Runner, EmptyTargetsDeleteNothingInTheCurrentFolder) {
    writeFile(dir / "keep.txt", "x");
    fs::create_directory(dir / "sub");
    const auto previous = fs::current_path();
    // A name taken as the current folder would now hit keep.txt and sub. The previous folder is
    // restored before the listing is checked.
    fs::current_path(dir.path());
    for (const auto& [command, target, first] :
         {std::tuple{"Delete", "", "Deleting file(s) ..."},
          std::tuple{"Delete", " \t", "Deleting file(s) ..."}, // the fields are trimmed
          std::tuple{"DelTree", "", "Deleting directory ..."}}) {
        // Every target is refused with the same two lines; the blank one too, since fields are
        // trimmed before the check.
        EXPECT_FALSE(runItem(command, target)) << command;
        EXPECT_EQ(lines(), (std::vector<std::string>{
                               first, "Refused - no file or folder named, nothing deleted!"}));
        TBatchItem started = makeItem({.command = command, .filename = target});
        // Started directly as well; the folder listing afterwards shows it removed nothing either.
        StartItem(started);
    }
    fs::current_path(previous);
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"keep.txt", "sub"}));
    EXPECT_TRUE(sinks.messages.boxes.empty());
}

TEST_F(Runner, UnknownCommandsFailSilently) {
    // An unknown word gives false and writes no status line at all.
    EXPECT_FALSE(runItem("Frobnicate", "x"));
    EXPECT_FALSE(runItem("makedir", dir / "lower")); // words are compared exactly
    EXPECT_TRUE(lines().empty());
    // The lowercase word did not run MakeDir under another spelling.
    EXPECT_FALSE(fs::exists(dir / "lower"));
}

TEST_F(Runner, FieldsAreExpandedAndTrimmed) {
    // ScopedEnv sets the variable for this test only. The target then needs %NAME% expansion and
    // loses its leading blanks and trailing tab.
    const ScopedEnv env{{"TASKLANE_TEST_FOLDER", dir.path()}};
    EXPECT_TRUE(runItem("MakeDir", "  %TASKLANE_TEST_FOLDER%/made \t"));
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    EXPECT_EQ(lines(), std::vector<std::string>{"Creating Directory " + (dir / "made") + "..."});
}

TEST_F(Runner, EmptyBatchCountsARun) {
    // An empty script name runs the batch in memory. Even with no rows the run is counted, taking
    // Config.Count from 5 to 6, and the gauge stays at 0 of 0.
    Execute(batch, "");
    EXPECT_EQ(Config.Count, 6);
    EXPECT_TRUE(sinks.progress.visible); // a run from the window leaves it open
    EXPECT_EQ(sinks.progress.maximum, 0);
    EXPECT_EQ(sinks.progress.position, 0);
}

TEST_F(Runner, DisabledRowsAdvanceTheGaugeAndDelaysAreRead) {
    // The gauge's maximum counts all four rows, the disabled one included, and that row still
    // advances it, so it ends at 4 of 4.
    batch.replaceAll(
        {makeItem({.command = "MakeDir", .filename = dir / "one", .delay = "abc"}),
         makeItem({.command = "MakeDir", .filename = dir / "off", .delay = "0", .enabled = false}),
         makeItem({.command = "MakeDir", .filename = dir / "two", .delay = "-5"}),
         makeItem({.command = "MakeDir", .filename = dir / "three", .delay = "0050"})});
    Execute(batch, "");
    EXPECT_EQ(sinks.progress.maximum, 4);
    EXPECT_EQ(sinks.progress.position, 4);
    EXPECT_TRUE(fs::exists(dir / "one"));
    EXPECT_FALSE(fs::exists(dir / "off"));
    EXPECT_TRUE(fs::exists(dir / "three"));
    // Only "0050" announces a halt, quoting the text as written. "abc" and "-5" add no line, which
    // the total of four lines confirms.
    EXPECT_EQ(std::count(lines().begin(), lines().end(), "Halting execution for 0050 msec..."), 1);
    EXPECT_EQ(lines().size(), 4u); // three MakeDir lines and one delay line
}

// Tells another thread once the run is in the delay its last status line announces.
class DelayWatch final : public EventPump {
  public:
    explicit DelayWatch(const std::vector<std::string>& lines) : lines_(lines) {}
    // Runs on the run's own thread; the atomic flag carries the news to the stopper thread.
    void processPendingEvents() override {
        if (!lines_.empty() && lines_.back() == "Halting execution for 30000 msec...") {
            inDelay.store(true);
        }
    }
    bool waitSignalled(const platform::Waitable&, const std::function<bool()>&) override {
        return false;
    }
    std::atomic<bool> inDelay{false};

  private:
    const std::vector<std::string>& lines_;
};

TEST_F(Runner, StopDuringADelayEndsTheRunAtOnce) {
    batch.replaceAll({makeItem({.command = "MakeDir", .filename = dir / "first"}),
                      makeItem({.command = "MakeDir", .filename = dir / "late", .delay = "30000"}),
                      makeItem({.command = "MakeDir", .filename = dir / "never"})});
    DelayWatch watch(lines());
    Pump = &watch;
    // The stopper polls every 5 ms for up to 2000 rounds, about ten seconds, then sets
    // StopRequested whether or not the delay was seen. So the run cannot hang the suite, and the
    // inDelay check later tells the two cases apart.
    std::thread stopper([&watch] {
        for (int i = 0; i < 2000 && !watch.inDelay; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        StopRequested = true;
    });
    const auto start = std::chrono::steady_clock::now();
    // Execute blocks here while the second row waits out its 30000 ms delay.
    Execute(batch, "");
    stopper.join();
    // The pump is a local object, so Pump is cleared before it goes out of scope.
    Pump = nullptr;
    EXPECT_TRUE(watch.inDelay) << "the run never reached the delay";
    // Far below the 30 s delay: the stop cut the wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(fs::exists(dir / "first"));
    EXPECT_FALSE(fs::exists(dir / "late"));
    EXPECT_FALSE(fs::exists(dir / "never"));
    // A stopped run is still counted once.
    EXPECT_EQ(Config.Count, 6);
    // Only the first row finished, so the gauge stands at 1.
    EXPECT_EQ(sinks.progress.position, 1);
}

// An edit made while the run waits in a delay, as the editor's event loop would deliver it:
// once, as soon as the run's first item has done its work.
class EditDuringTheRun final : public EventPump {
  public:
    EditDuringTheRun(std::string firstDone, std::function<void()> edit)
        : firstDone_(std::move(firstDone)), edit_(std::move(edit)) {}
    void processPendingEvents() override {
        // Fires at the first poll after the first row's folder exists; done_ keeps later polls
        // from editing again.
        if (!done_ && fs::exists(firstDone_)) {
            done_ = true;
            edit_();
        }
    }
    bool waitSignalled(const platform::Waitable&, const std::function<bool()>&) override {
        return false;
    }

  private:
    std::string firstDone_;
    std::function<void()> edit_;
    bool done_ = false;
};

struct EditCase {
    const char* name;
    std::function<void(BatchDocument&, const std::string& dir)> edit;
    // Whether the edit must end the run with the "batch was changed" status.
    bool stops;
    std::vector<std::string> made; // folders of the run, by name, that exist afterwards
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}
class EditedDuringARun : public Runner, public testing::WithParamInterface<EditCase> {};

// The run works on the rows it was started on: rows added, removed, moved or replaced in front
// of its end stop it with a plain status line, never an exception text, and no row that took
// another's place runs. Fields edited on a later row are read as they stand when it comes.
TEST_P(EditedDuringARun, StopsWhenItsRowsChangeAndReadsEditedFields) {
    const EditCase& c = GetParam();
    batch.replaceAll({makeItem({.command = "MakeDir", .filename = dir / "first"}),
                      makeItem({.command = "MakeDir", .filename = dir / "late", .delay = "300"}),
                      makeItem({.command = "MakeDir", .filename = dir / "after"})});
    // The edit captures the fixture's own batch and folder, so it changes the very document
    // Execute is running.
    EditDuringTheRun pump(dir / "first", [&] { c.edit(batch, dir.path()); });
    Pump = &pump;
    const RunOutcome outcome = Execute(batch, "");
    Pump = nullptr;
    std::vector<std::string> made;
    // Folders are collected in this fixed order, so each case's made list must follow it.
    for (const char* name : {"first", "late", "after", "edited", "added", "inserted"}) {
        if (fs::exists(dir / name)) {
            made.push_back(name);
        }
    }
    EXPECT_EQ(made, c.made);
    ASSERT_FALSE(lines().empty());
    if (c.stops) {
        EXPECT_EQ(outcome, RunOutcome::Stopped);
        EXPECT_EQ(lines().back(), "Stopped - the batch was changed during the run");
    } else {
        EXPECT_EQ(outcome, RunOutcome::Succeeded);
        // A run that goes on ends with the MakeDir of its last folder. That is "edited" when row 2
        // was edited, and "after" when a row was appended, since the appended row never runs.
        EXPECT_EQ(lines().back(), "Creating Directory " + (dir / made.back()) + "...");
    }
    EXPECT_EQ(Config.Count, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedDuringARun,
    testing::Values(
        EditCase{
            "DeleteAll", [](BatchDocument& b, const std::string&) { b.clear(); }, true, {"first"}},
        EditCase{"FirstRowRemoved",
                 [](BatchDocument& b, const std::string&) { b.remove(0); },
                 true,
                 {"first"}},
        EditCase{"LastRowMovedToTheTop",
                 [](BatchDocument& b, const std::string&) { b.move(2, 0); },
                 true,
                 {"first"}},
        EditCase{"RowInserted",
                 [](BatchDocument& b, const std::string& d) {
                     b.insert(1, makeItem({.command = "MakeDir", .filename = d + "/inserted"}));
                 },
                 true,
                 {"first"}},
        EditCase{"OtherScriptLoaded",
                 [](BatchDocument& b, const std::string& d) {
                     // A new batch of the same length still stops the run, so replaced rows are
                     // noticed and not only a changed count.
                     b.replaceAll({makeItem({.command = "MakeDir", .filename = d + "/inserted"}),
                                   makeItem({.command = "MakeDir", .filename = d + "/added"}),
                                   makeItem({.command = "MakeDir", .filename = d + "/edited"})});
                 },
                 true,
                 {"first"}},
        EditCase{"LaterFieldEdited",
                 [](BatchDocument& b, const std::string& d) {
                     // Row index 2 is the third row; its new name is read when the run reaches it.
                     b.setField(2, BatchField::Filename, d + "/edited");
                 },
                 false,
                 {"first", "late", "edited"}},
        EditCase{"RowAddedAtTheEnd",
                 [](BatchDocument& b, const std::string& d) {
                     // The appended row lies past the end the run started with, so the run
                     // finishes without it.
                     b.append(makeItem({.command = "MakeDir", .filename = d + "/added"}));
                 },
                 false,
                 {"first", "late", "after"}}),
    [](const ::testing::TestParamInfo<EditCase>& c) { return std::string(c.param.name); });

// One row of the closing table: run from a script or not, whether the single item succeeds, the
// ShowMess setting, and whether the window must close.
struct ClosingCase {
    bool fromScript, succeeds, showMess;
    bool closes;
};
class ClosingRule : public Runner, public testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingRule, HidesTheWindowOnlyWhenItShould) {
    const auto& c = GetParam();
    Config.ShowMess = c.showMess;
    batch.replaceAll({makeItem(
        {.command = "MakeDir", .filename = c.succeeds ? dir / "ok" : (dir / "file") + "/sub"})});
    writeFile(dir / "file", "");
    std::string script;
    if (c.fromScript) {
        // The script holds the same batch, so runs from a file and from the window execute the
        // same item.
        script = dir / "job.tln";
        ASSERT_EQ(writeScriptFile(script, batch.items()), std::error_code());
    }
    Execute(batch, script);
    EXPECT_EQ(sinks.progress.visible, !c.closes);
    // Counts the calls that close the window: one when it hides, none when it stays.
    EXPECT_EQ(sinks.progress.closes, c.closes ? 1 : 0);
}

// With ShowMess on, the window closes only after a successful run from a script. With it off, it
// also closes after a failure, and after a run from the window.
INSTANTIATE_TEST_SUITE_P(Runs, ClosingRule,
                         testing::Values(ClosingCase{true, true, true, true},
                                         ClosingCase{true, false, true, false},
                                         ClosingCase{false, true, true, false},
                                         ClosingCase{false, false, false, true},
                                         ClosingCase{true, false, false, true}));

// A mask copy into a bare name cannot make its target folder: that error ends the run, and the
// run says so instead of skipping the rest without a word.
TEST_F(Runner, AnErrorThatEndsTheRunIsReported) {
    writeFile(dir / "a.txt", "a");
    TBatchItem copy = makeItem({.command = "Copy", .filename = dir / "*.txt"});
    copy.Parameter = "barename";
    batch.replaceAll({copy, makeItem({.command = "MakeDir", .filename = dir / "after"})});
    // The copy cannot make its target folder, which ends the run: the MakeDir row after it never
    // runs.
    Execute(batch, "");
    EXPECT_EQ(lines(), (std::vector<std::string>{"Copying " + (dir / "*.txt") + " to barename...",
                                                 "Unable to create directory"}));
    EXPECT_FALSE(fs::exists(dir / "after"));
    // A run ended by an error is not counted.
    EXPECT_EQ(Config.Count, 5);
}

TEST_F(Runner, AFailedLoadRunsNothingAndCountsNothing) {
    writeFile(dir / "bad.tln", "not a script\r\n");
    batch.replaceAll({makeItem({.command = "MakeDir", .filename = dir / "kept"})});
    // The script fails to load, so the batch already in memory is not run either, no progress
    // window is made and one message box gives the reason.
    Execute(batch, dir / "bad.tln");
    EXPECT_EQ(Config.Count, 5);
    EXPECT_FALSE(fs::exists(dir / "kept"));
    EXPECT_FALSE(sinks.progress.created);
    ASSERT_EQ(sinks.messages.boxes.size(), 1u);
    EXPECT_EQ(sinks.messages.boxes[0].text, "Load Error - this is not a Tasklane file!");
}

TEST_F(Runner, NoProgressWindowWhenSwitchedOffAndNoRunWhenItCannotBeMade) {
    batch.replaceAll({makeItem({.command = "MakeDir", .filename = dir / "quiet"})});
    // With the window switched off the run still executes, just without creating one.
    Config.ShowProgress = false;
    Execute(batch, "");
    EXPECT_TRUE(fs::exists(dir / "quiet"));
    EXPECT_FALSE(sinks.progress.created);

    Config.ShowProgress = true;
    // The progress sink is told to fail its creation. The run then executes nothing, yet
    // Config.Count shows it was counted.
    sinks.progress.failCreate = true;
    batch.replaceAll({makeItem({.command = "MakeDir", .filename = dir / "not-made"})});
    Execute(batch, "");
    EXPECT_FALSE(fs::exists(dir / "not-made"));
    EXPECT_EQ(Config.Count, 6);
}

// An empty or blank name of "Copy" or "Rename" would stand for the current folder: the item
// fails and says why, and neither the run nor "Start item" changes anything there.
struct EmptyNameCase {
    const char* name;
    std::string command, filename, parameter;
    std::vector<std::string> lines;
};

class EmptyNames : public Runner, public testing::WithParamInterface<EmptyNameCase> {};

TEST_P(EmptyNames, AreRefusedAndChangeNothing) {
    const EmptyNameCase& c = GetParam();
    writeFile(dir / "keep.txt", "x");
    fs::create_directory(dir / "sub");
    writeFile(dir / "sub/inner.txt", "y");
    {
        // Moves into the temporary folder for this block only, so a name taken as the current
        // folder would land on keep.txt and sub.
        const CurrentFolder inside(dir.path());
        EXPECT_FALSE(runItem(c.command, c.filename, c.parameter));
        TBatchItem started = makeItem({.command = c.command, .filename = c.filename});
        started.Parameter = c.parameter;
        // Lines are compared only after both calls, so starting the item directly must add nothing
        // to the recorded lines.
        StartItem(started);
    }
    EXPECT_EQ(lines(), c.lines);
    // Checks reach into sub and into keep.txt's content, so a move, a delete or an overwrite would
    // all show.
    EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"keep.txt", "sub"}));
    EXPECT_EQ(entriesOf(dir / "sub"), std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(readFile(dir / "keep.txt"), "x");
}

// The announcing line shows the names after trimming, so blank names print as nothing between
// "Copying" and "to".
INSTANTIATE_TEST_SUITE_P(
    CopyAndRename, EmptyNames,
    testing::Values(
        EmptyNameCase{"CopyNoSource",
                      "Copy",
                      "",
                      "dst/",
                      {"Copying  to dst/...", "Refused - no source named, nothing copied!"}},
        EmptyNameCase{"CopyBlankSource",
                      "Copy",
                      " \t",
                      "dst/",
                      {"Copying  to dst/...", "Refused - no source named, nothing copied!"}},
        EmptyNameCase{"CopyNoTarget",
                      "Copy",
                      "keep.txt",
                      "",
                      {"Copying keep.txt to ...", "Refused - no target named, nothing copied!"}},
        EmptyNameCase{"CopyMaskBlankTarget",
                      "Copy",
                      "*",
                      " ",
                      {"Copying * to ...", "Refused - no target named, nothing copied!"}},
        EmptyNameCase{
            "RenameNoSource",
            "Rename",
            "",
            "new.txt",
            {"Renaming  to new.txt...", "Refused - no file or folder named, nothing renamed!"}},
        EmptyNameCase{
            "RenameBlankTarget",
            "Rename",
            "keep.txt",
            "\t ",
            {"Renaming keep.txt to ...", "Refused - no new name given, nothing renamed!"}}),
    [](const auto& p) { return std::string(p.param.name); });
