// The run history window, opened from the Help menu after a run in the editor, read and copied
// like a user would.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/historyform.h"
#include "gui/editor/mainform.h"
#include "gui/namedchild.h"
#include "gui/qtwindowsystem.h"
#include "run/failurenotice.h"
#include "run/runhistory.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/recordingsinks.h"
#include "support/scopedenv.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh main window whose message boxes land in boxes. XDG_STATE_HOME points into
// a temporary folder, so the history the window reads and writes lies under dir / "state/tasklane"
// and starts empty.
class HistoryWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the window is built, so every message box it raises from the start is
        // recorded and none is shown.
        Messages = &boxes;
        f1 = std::make_unique<Tf1>();
        // A fatal failure here ends the test before its body runs, so the body may assume a shown,
        // active window.
        ASSERT_TRUE(ShowActive(f1.get()));
    }
    void TearDown() override {
        // The window goes first, while boxes is still the sink; only then is the global pointer
        // handed back to the real window system's messages.
        f1.reset();
        Messages = &Windows().messages();
    }
    THistoryForm* open() {
        // The form is looked up by object name among the window's children. A null pointer comes
        // back if it was not made or never exposed, and each caller turns that into a failed
        // assertion.
        named<QAction>(*f1, "help_history")->trigger();
        auto* form = f1->findChild<THistoryForm*>("HistoryForm");
        return form != nullptr && QTest::qWaitForWindowExposed(form) ? form : nullptr;
    }
    static std::vector<std::string> listOf(const QListWidget* list) {
        std::vector<std::string> lines;
        for (int row = 0; row < list->count(); ++row) {
            // The start time, which no test can know, as "<time>".
            const std::string line = list->item(row)->text().toStdString();
            // The first "20" is taken as the start of the time, and the 19 characters of
            // "YYYY-MM-DD hh:mm:ss" from there are cut out, so "✗  2026-12-16 07:00:00   done"
            // becomes "✗  <time>   done". This holds only while nothing before the time contains
            // "20".
            const std::size_t at = line.find("20");
            lines.push_back(at == std::string::npos
                                ? line
                                : line.substr(0, at) + "<time>" + line.substr(at + 19));
        }
        return lines;
    }

    // Declared before state, which is built from it, so it outlives state.
    TempDir dir;
    // Sets the variable for the fixture's life; the history folder the window reports lies under
    // it.
    ScopedEnv state{"XDG_STATE_HOME", dir / "state"};
    SharedState shared;
    RecordingMessages boxes;
    // Held by pointer so that TearDown can destroy the window at a chosen point.
    std::unique_ptr<Tf1> f1;
};

// Every record made here has the same fixed start and end, two seconds apart, four items and two
// lines; only the script, the outcome and the failed rows vary.
HistoryRecord recordOf(const std::string& script, RunOutcome outcome,
                       std::vector<std::size_t> failed = {}) {
    HistoryRecord record;
    record.started = "2026-12-16 07:00:00";
    record.ended = "2026-12-16 07:00:02";
    record.how = "-execute";
    record.script = script;
    record.items = 4;
    record.lines = {"Creating Directory /srv/a...", "MakeDir error!"};
    record.failedRows = std::move(failed);
    record.outcome = outcome;
    return record;
}

} // namespace

// A run from the window is recorded; the window lists it with the runs before it, newest first,
// marks those that did not end well, shows the chosen run below and copies it with Ctrl+C.
TEST_F(HistoryWindow, HelpMenuOpensTheRunsNewestFirstAndCtrlCCopiesTheChosenRun) {
    // Records are appended oldest first, and AppendHistoryRecord gives an empty string when it
    // succeeds. The run below adds a third record, so the window lists that run, then ok.tln, then
    // nightly.tln.
    const std::string folder = dir / "state/tasklane";
    ASSERT_EQ(AppendHistoryRecord(
                  folder, recordOf("/home/ann/nightly.tln", RunOutcome::ItemFailed, {2, 4})),
              "");
    ASSERT_EQ(AppendHistoryRecord(folder, recordOf("/home/ann/ok.tln", RunOutcome::Succeeded)), "");
    // No file is set, so the run is recorded as "(batch not saved)".
    f1->document().replaceAll(makeBatch({{.command = "MakeDir", .filename = dir / "made"}}));
    named<QAction>(*f1, "file_execute")->trigger();
    // The run has ended by the time trigger returns, so its record is already in the history.
    ASSERT_TRUE(fs::is_directory(dir / "made"));

    const QList<QAction*> helpMenu = named<QMenu>(*f1, "main_help")->actions();
    const auto status = helpMenu.indexOf(named<QAction>(*f1, "help_status"));
    ASSERT_GE(status, 0);
    // value() gives a null pointer past the end, so a missing entry fails here instead of reading
    // outside the list.
    EXPECT_EQ(helpMenu.value(status + 1), named<QAction>(*f1, "help_history"));
    EXPECT_EQ(named<QAction>(*f1, "help_history")->text(), "Run history");

    THistoryForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Tasklane - Run history");
    EXPECT_EQ(named<QLabel>(*form, "label_summary")->text().toStdString(),
              "3 runs recorded in " + folder + "/history, newest first.");
    auto* list = named<QListWidget>(*form, "history_list");
    EXPECT_EQ(listOf(list), (std::vector<std::string>{
                                "    <time>   done   (batch not saved)",
                                "    <time>   done   /home/ann/ok.tln",
                                "✗  <time>   2 of 4 items failed   /home/ann/nightly.tln",
                            }));
    // The run that ended well keeps the default brush; the failed one is coloured.
    EXPECT_EQ(list->item(0)->foreground(), QBrush());
    EXPECT_NE(list->item(2)->foreground(), QBrush());
    auto* lines = named<QPlainTextEdit>(*form, "history_lines");
    EXPECT_TRUE(lines->isReadOnly());
    // Run 1 is the newest and is chosen when the window opens. The 28 characters are the 24 of
    // "Run 1: (batch not saved)", the line end and "Sta".
    EXPECT_EQ(lines->toPlainText().toStdString().substr(0, 28), "Run 1: (batch not saved)\nSta");
    EXPECT_NE(
        lines->toPlainText().indexOf("Creating Directory " + QString::fromStdString(dir / "made")),
        -1);
    SaveScreenshot(form, "history_window");

    const QRect third = list->visualItemRect(list->item(2));
    // Clicking the third row chooses Run 3, whose text replaces the lower pane.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    const std::string expected = "Run 3: /home/ann/nightly.tln\n"
                                 "Started 2026-12-16 07:00:00 (-execute), ended 2026-12-16 "
                                 "07:00:02\n"
                                 "Creating Directory /srv/a...\n"
                                 "MakeDir error!\n"
                                 "Outcome: 2 of 4 items failed (rows 2, 4)\n";
    EXPECT_EQ(lines->toPlainText().toStdString(), expected);
    // Ctrl+C on the list copies exactly the text the pane shows.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    SaveScreenshot(form, "history_window_failed_run");

    QTest::mouseClick(named<QPushButton>(*form, "button_close"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

// With no history file the summary still names the path it would have, the list is empty and no
// run is chosen, so the pane is empty.
TEST_F(HistoryWindow, AnEmptyHistorySaysWhereItWouldBe) {
    THistoryForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(named<QLabel>(*form, "label_summary")->text().toStdString(),
              "No runs recorded in " + (dir / "state/tasklane/history") + ".");
    EXPECT_EQ(named<QListWidget>(*form, "history_list")->count(), 0);
    EXPECT_EQ(named<QPlainTextEdit>(*form, "history_lines")->toPlainText(), "");
}

namespace {

// The text with every start and end time, which no test can know, as "<time>".
std::string withoutTimes(const QString& text) {
    // Built once; it matches any time from the years 2000 to 2099 in the form the records use.
    static const std::regex time("20[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text.toStdString(), time, "<time>");
}

} // namespace

// "Start item" leaves a record of its own kind: the one row, its line, the message box's text and
// how it ended.
TEST_F(HistoryWindow, StartItemIsRecordedWithItsRowAndOutcome) {
    f1->document().replaceAll(makeBatch(
        {{.command = "MakeDir", .filename = dir / "one"},
         {.command = "Rename", .filename = dir / "missing", .parameter = dir / "other"}}));
    // Row 1, the Rename of a missing file, starts first and fails with one message box. Row 0 then
    // runs and succeeds, so it is the newest record and sits at the top.
    f1->selectRow(1);
    named<QAction>(*f1, "edit_start")->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    f1->selectRow(0);
    named<QAction>(*f1, "edit_start")->trigger();
    ASSERT_TRUE(fs::is_directory(dir / "one"));

    THistoryForm* form = open();
    ASSERT_NE(form, nullptr);
    auto* list = named<QListWidget>(*form, "history_list");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(withoutTimes(list->item(0)->text()), "    <time>   done   (batch not saved)");
    EXPECT_EQ(withoutTimes(list->item(1)->text()),
              "✗  <time>   1 of 1 item failed   (batch not saved)");
    // The newest run is chosen on opening; a start from the editor records its kind as "editor:
    // start item".
    EXPECT_EQ(withoutTimes(form->chosenRunText()),
              "Run 1: (batch not saved)\n"
              "Started <time> (editor: start item), ended <time>\n"
              "Creating Directory " +
                  (dir / "one") +
                  "...\n"
                  "Outcome: done\n");
    list->setCurrentRow(1);
    // Rows in the outcome count from 1: the Rename was row index 1, so the text says row 2.
    EXPECT_EQ(withoutTimes(form->chosenRunText()),
              "Run 2: (batch not saved)\n"
              "Started <time> (editor: start item), ended <time>\n"
              "Renaming " +
                  (dir / "missing") + " to " + (dir / "other") +
                  "...\n"
                  "Rename Error - file not found or in use!\n"
                  "Outcome: 1 of 1 item failed (row 2)\n");
}

// The window opened from a failure notice chooses the run the notice told of, though newer runs
// came after it; a notice of a run no longer there leaves the newest chosen.
TEST_F(HistoryWindow, OpensAtTheRunANoticeToldOf) {
    const std::string folder = dir / "state/tasklane";
    // Appended second of four, so with newest first it ends up at list row 2, shown as Run 3.
    HistoryRecord noticed = recordOf("/home/ann/nightly.tln", RunOutcome::ItemFailed, {2});
    ASSERT_EQ(AppendHistoryRecord(folder, recordOf("/home/ann/a.tln", RunOutcome::Succeeded)), "");
    ASSERT_EQ(AppendHistoryRecord(folder, noticed), "");
    // The same script run again in the same second, but ending later.
    HistoryRecord again = noticed;
    // again has the same script and start as noticed and differs only in its end time, so choosing
    // row 2 and not row 1 shows that the match tells the two apart.
    again.ended = "2026-12-16 07:00:09";
    ASSERT_EQ(AppendHistoryRecord(folder, again), "");
    ASSERT_EQ(AppendHistoryRecord(folder, recordOf("/home/ann/b.tln", RunOutcome::Succeeded)), "");

    // Built on its own, without the main window, and filled straight from the history file.
    THistoryForm form;
    form.showHistory(folder + "/history");
    const FailureNotice notice = FailureNoticeOf({noticed, true});
    // chooseRun gives true when some record passes the test, and makes that record current.
    EXPECT_TRUE(form.chooseRun([&](const HistoryRecord& r) { return IsNoticedRun(notice, r); }));
    EXPECT_EQ(form.history_list->currentRow(), 2);
    EXPECT_EQ(form.chosenRunText().section('\n', 0, 1).toStdString(),
              "Run 3: /home/ann/nightly.tln\n"
              "Started 2026-12-16 07:00:00 (-execute), ended 2026-12-16 07:00:02");

    // Put on the newest run first, so the next call can show that a failed choice moves nothing.
    form.history_list->setCurrentRow(0);
    HistoryRecord gone = noticed;
    // A start time that no record in the history has.
    gone.started = "2026-12-15 07:00:00";
    const FailureNotice old = FailureNoticeOf({gone, true});
    EXPECT_FALSE(form.chooseRun([&](const HistoryRecord& r) { return IsNoticedRun(old, r); }));
    EXPECT_EQ(form.history_list->currentRow(), 0);
}
