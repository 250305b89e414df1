// The run history window, opened from the Help menu after a run in the editor, read and copied
// like a user would.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/historyform.h"
#include "gui/editor/mainform.h"
#include "gui/namedchild.h"
#include "gui/qtwindowsystem.h"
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

namespace fs = std::filesystem;

namespace {

class HistoryWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        Messages = &boxes;
        f1 = std::make_unique<Tf1>();
        ASSERT_TRUE(ShowActive(f1.get()));
    }
    void TearDown() override {
        f1.reset();
        Messages = &Windows().messages();
    }
    THistoryForm* open() {
        named<QAction>(*f1, "help_history")->trigger();
        auto* form = f1->findChild<THistoryForm*>("HistoryForm");
        return form != nullptr && QTest::qWaitForWindowExposed(form) ? form : nullptr;
    }
    static std::vector<std::string> listOf(const QListWidget* list) {
        std::vector<std::string> lines;
        for (int row = 0; row < list->count(); ++row) {
            // The start time, which no test can know, as "<time>".
            const std::string line = list->item(row)->text().toStdString();
            const std::size_t at = line.find("20");
            lines.push_back(at == std::string::npos
                                ? line
                                : line.substr(0, at) + "<time>" + line.substr(at + 19));
        }
        return lines;
    }

    TempDir dir;
    ScopedEnv state{"XDG_STATE_HOME", dir / "state"};
    SharedState shared;
    RecordingMessages boxes;
    std::unique_ptr<Tf1> f1;
};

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
    const std::string folder = dir / "state/tasklane";
    ASSERT_EQ(AppendHistoryRecord(
                  folder, recordOf("/home/ann/nightly.tln", RunOutcome::ItemFailed, {2, 4})),
              "");
    ASSERT_EQ(AppendHistoryRecord(folder, recordOf("/home/ann/ok.tln", RunOutcome::Succeeded)), "");
    f1->document().replaceAll(makeBatch({{.command = "MakeDir", .filename = dir / "made"}}));
    named<QAction>(*f1, "file_execute")->trigger();
    ASSERT_TRUE(fs::is_directory(dir / "made"));

    const QList<QAction*> helpMenu = named<QMenu>(*f1, "main_help")->actions();
    const auto status = helpMenu.indexOf(named<QAction>(*f1, "help_status"));
    ASSERT_GE(status, 0);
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
    EXPECT_EQ(list->item(0)->foreground(), QBrush());
    EXPECT_NE(list->item(2)->foreground(), QBrush());
    auto* lines = named<QPlainTextEdit>(*form, "history_lines");
    EXPECT_TRUE(lines->isReadOnly());
    EXPECT_EQ(lines->toPlainText().toStdString().substr(0, 28), "Run 1: (batch not saved)\nSta");
    EXPECT_NE(
        lines->toPlainText().indexOf("Creating Directory " + QString::fromStdString(dir / "made")),
        -1);
    SaveScreenshot(form, "history_window");

    const QRect third = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    const std::string expected = "Run 3: /home/ann/nightly.tln\n"
                                 "Started 2026-12-16 07:00:00 (-execute), ended 2026-12-16 "
                                 "07:00:02\n"
                                 "Creating Directory /srv/a...\n"
                                 "MakeDir error!\n"
                                 "Outcome: 2 of 4 items failed (rows 2, 4)\n";
    EXPECT_EQ(lines->toPlainText().toStdString(), expected);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);
    SaveScreenshot(form, "history_window_failed_run");

    QTest::mouseClick(named<QPushButton>(*form, "button_close"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(HistoryWindow, AnEmptyHistorySaysWhereItWouldBe) {
    THistoryForm* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(named<QLabel>(*form, "label_summary")->text().toStdString(),
              "No runs recorded in " + (dir / "state/tasklane/history") + ".");
    EXPECT_EQ(named<QListWidget>(*form, "history_list")->count(), 0);
    EXPECT_EQ(named<QPlainTextEdit>(*form, "history_lines")->toPlainText(), "");
}
