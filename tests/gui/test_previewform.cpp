// The preview window of the editor, opened with its key, read and copied like a user would.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/mainform.h"
#include "gui/editor/previewform.h"
#include "gui/namedchild.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::string>;

// Each test gets its own main window; message boxes go to the recording sink while it lives, and
// TearDown destroys the window before pointing Messages back at the window system.
class PreviewWindow : public ::testing::Test {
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
    // Puts items in the document with no row selected and the batch marked unmodified, then
    // refreshes the toolbar to match.
    void load(const TBatch& items) {
        f1->document().replaceAll(items);
        f1->selectRow(-1);
        Config.Modified = false;
        f1->UpdateToolbar();
    }
    // Reads every cell's text row by row; every cell must hold an item, since QTableWidget::item
    // gives null for an empty one.
    static std::vector<Cells> rowsOf(const QTableWidget* table) {
        std::vector<Cells> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            Cells cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                cells.push_back(table->item(r, c)->text().toStdString());
            }
            rows.push_back(cells);
        }
        return rows;
    }
    // Clicks the middle of the row's second column; Shift extends the selection and Ctrl adds to
    // it.
    static void clickRow(QTableWidget* table, int row, Qt::KeyboardModifiers modifiers = {}) {
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Declared before f1, so the shared state is built before the window and destroyed after it.
    SharedState state;
    RecordingMessages boxes;
    std::unique_ptr<Tf1> f1;
};

} // namespace

TEST_F(PreviewWindow, ItsKeyShowsTheBatchReadOnlyAndCtrlCCopiesTheRows) {
    TempDir dir;
    fs::create_directories(dir / "logs");
    writeFile(dir / "logs/a.log", "a");
    // The second item is switched off, so the preview numbers rows by their place in the batch (1,
    // 3, 4) and leaves item 2 out; the DelTree on the root is the one that would fail.
    load(makeBatch({
        {.command = "Delete", .filename = dir / "logs/*.log"},
        {.command = "MakeDir", .filename = dir / "new", .enabled = false},
        {.command = "Text to Clipboard", .filename = "hello"},
        {.command = "DelTree", .filename = "/"},
    }));
    const QList<QAction*> fileMenu = named<QMenu>(*f1, "main_file")->actions();
    // Preview must sit right after Execute in the File menu.
    const auto execute = fileMenu.indexOf(named<QAction>(*f1, "file_execute"));
    ASSERT_GE(execute, 0);
    EXPECT_EQ(fileMenu.value(execute + 1), named<QAction>(*f1, "file_preview"));
    EXPECT_EQ(named<QAction>(*f1, "file_preview")->text(), "Preview");
    EXPECT_EQ(named<QAction>(*f1, "file_preview")->shortcut(), QKeySequence("Ctrl+P"));

    // The key works while a text field has the focus.
    named<QLineEdit>(*f1, "edit_filename")->setFocus();
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_P, Qt::ControlModifier);
    auto* form = f1->findChild<TPreviewForm*>("PreviewForm");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // An empty field proves the shortcut took the key instead of the line edit.
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), ""); // no "p" typed into the field
    auto* table = form->findChild<QTableWidget*>("preview_table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(form->findChild<QLabel*>("label_summary")->text(),
              "3 items would run, 1 of them would fail. Nothing has been changed.");
    // Detail rows under an item have three empty cells and show what it would touch: the matching
    // file, or the text for the clipboard.
    EXPECT_EQ(rowsOf(table),
              (std::vector<Cells>{
                  {"1", "Delete", dir / "logs/*.log", "would delete 1 file"},
                  {"", "", "", dir / "logs/a.log"},
                  {"3", "Text to Clipboard", "hello", "would put this text on the clipboard"},
                  {"", "", "", "hello"},
                  {"4", "DelTree", "/", "Refused - the root folder is never deleted!"},
              }));
    SaveScreenshot(form, "preview_window");

    // Nothing can be typed into a cell.
    const QRect first = table->visualRect(table->model()->index(0, 3));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, first.center());
    QTest::keyClicks(table->viewport(), "changed");
    QTest::keyClick(table->viewport(), Qt::Key_Return);
    // The double-click, typing and Return leave the cell unchanged, so the table is read-only.
    EXPECT_EQ(table->item(0, 3)->text(), "would delete 1 file");

    clickRow(table, 0);
    clickRow(table, 1, Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Copied rows are tab-separated with a newline after each, so the detail row starts with three
    // tabs.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "1\tDelete\t" + (dir / "logs/*.log") + "\twould delete 1 file\n\t\t\t" +
                  (dir / "logs/a.log") + "\n");

    clickRow(table, 4);
    clickRow(table, 2, Qt::ControlModifier);
    SaveScreenshot(form, "preview_window_selected");
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Row 4 was clicked before row 2, yet the copy follows the table's order.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "3\tText to Clipboard\thello\twould put this text on the clipboard\n"
              "4\tDelTree\t/\tRefused - the root folder is never deleted!\n");

    // The preview ran nothing: the file is still there and the disabled MakeDir made no folder.
    EXPECT_EQ(readFile(dir / "logs/a.log"), "a");
    EXPECT_FALSE(fs::exists(dir / "new"));
    QTest::mouseClick(form->findChild<QPushButton*>("button_close"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

// Showing it again reads the batch afresh, in the same window.
TEST_F(PreviewWindow, ShowsTheBatchAsItStandsEachTime) {
    load(makeBatch({{.command = "Text to Clipboard", .filename = "one"}}));
    QTest::keyClick(f1.get(), Qt::Key_P, Qt::ControlModifier);
    auto* form = f1->findChild<TPreviewForm*>("PreviewForm");
    ASSERT_NE(form, nullptr);
    // Switched off after the first showing; the main window is made active again so the second
    // Ctrl+P reaches it.
    f1->document().setEnabled(0, false);
    ASSERT_TRUE(ShowActive(f1.get()));
    QTest::keyClick(f1.get(), Qt::Key_P, Qt::ControlModifier);
    // Still one preview window, now showing the batch as it stands: no rows and the
    // nothing-would-run summary.
    EXPECT_EQ(f1->findChildren<TPreviewForm*>().size(), 1);
    EXPECT_EQ(form->preview_table->rowCount(), 0);
    EXPECT_EQ(form->label_summary->text(), "No item is switched on: nothing would run.");
    load({});
    // Emitting aboutToShow by hand lets the menu update itself, and Preview must then be disabled
    // for an empty batch.
    named<QMenu>(*f1, "main_file")->aboutToShow();
    EXPECT_FALSE(named<QAction>(*f1, "file_preview")->isEnabled());
}
