// Undo and redo in the editor on the offscreen platform: every change made as a user makes it,
// then taken back and made again with the keys.
#include "gui/editorwindowtest.h"
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/mainform.h"
#include "gui/filedialogs.h"
#include "gui/namedchild.h"
#include "gui/okform.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using Rows = std::vector<ItemFields>;

// A row as one line, so a failure shows what differs.
std::string rendered(const TBatchItem& item) {
    // All nine fields go into the line in a fixed order, with the enabled flag as "[x] " or "[ ]
    // ", so a row that differs in one field shows up as one differing line in the failure output.
    return std::string(item.Enabled ? "[x] " : "[ ] ") + item.Command + " | " + item.Filename +
           " | " + item.WorkingDir + " | " + item.Parameter + " | " + item.Priority + " | " +
           item.Max + " | " + item.Min + " | " + item.Delay + " | " + item.Wait;
}

// One line per item in batch order, so comparing two of these vectors checks the count and the
// order of rows as well as their fields.
std::vector<std::string> rendered(const TBatch& batch) {
    std::vector<std::string> lines;
    for (const TBatchItem& item : batch) {
        lines.push_back(rendered(item));
    }
    return lines;
}

// Expected rows go through makeBatch and then the same rendering as the window's rows, so both
// sides of each comparison are built the same way.
std::vector<std::string> rendered(const Rows& rows) {
    return rendered(makeBatch(rows));
}

// Each helper drives the editor window f1 through its actions, keys and mouse clicks, as a user
// would, rather than by calling the document directly.
class History : public EditorWindowTest {
  protected:
    // Opens a script of these rows with File > Open, then selects a row (-1: none).
    void open(const Rows& rows, int selected, const std::string& name = "batch.tln") {
        // The file name must be queued before file_open is triggered, because the action takes its
        // file from the dialog's next answer.
        writeFile(dir / name, scriptTextOf(rows));
        FileDialogs::setNextFileName(QString::fromStdString(dir / name));
        trigger("file_open");
        // The selection is set only after the open, because opening the script loads new rows.
        f1->selectRow(selected);
    }
    // The name must be that of an existing action, since findChild's result is dereferenced
    // without a check.
    void trigger(const char* action) { f1->findChild<QAction*>(action)->trigger(); }
    // A key as the user presses it, wherever the keyboard focus is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        // The key goes to the focused widget, as a user's key would, so a focused text field gets
        // the first chance at Ctrl+Z; with no focus it falls back to the window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : f1.get(), key, modifiers);
    }
    // Redo is tried with both Ctrl+Shift+Z here and Ctrl+Y in the tests.
    void undoKey() { press(Qt::Key_Z); }
    void redoKey() { press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    // Types at the end of a text field, after clicking into it.
    void typeInto(QLineEdit* field, const char* text) {
        // The click gives the field focus as a user's click does, which can end a typing step in
        // another field. End puts the cursor after the text, so typing "12" into "a" gives "a12".
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(field->width() / 3, field->height() / 2));
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, text);
    }
    // Clicks the centre of the row's cell in column 1 of list l1. Mouse events go to the viewport,
    // not to the view itself.
    void clickRow(int row) {
        const QRect cell = named<BatchListView>(*f1, "l1")->visualRect(
            named<BatchListView>(*f1, "l1")->model()->index(row, 1));
        QTest::mouseClick(named<BatchListView>(*f1, "l1")->viewport(), Qt::LeftButton, {},
                          cell.center());
    }
    // Reads the rows from the document itself, not from the list, so the checks see what would be
    // saved.
    std::vector<std::string> rows() const { return rendered(f1->document().items().toBatch()); }
    // Both checks read the enabled state of the Edit actions, so they test what the menu offers.
    bool canUndo() const { return named<QAction>(*f1, "edit_undo")->isEnabled(); }
    bool canRedo() const { return named<QAction>(*f1, "edit_redo")->isEnabled(); }
    std::string caption() const { return f1->windowTitle().toStdString(); }
    // The edit fields show the selected row, as after a click on it.
    void expectFieldsShowTheSelectedRow() const {
        // With no row selected, the fields are tied to no row and there is nothing to compare.
        const int row = f1->selectedRow();
        if (row < 0) {
            return;
        }
        const TBatchItem& item = f1->document().at(static_cast<std::size_t>(row));
        EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentText().toStdString(),
                  item.Command);
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text().toStdString(), item.Filename);
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_parameter")->text().toStdString(), item.Parameter);
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_workingdir")->text().toStdString(), item.WorkingDir);
        EXPECT_EQ(named<QComboBox>(*f1, "combo_prio")->currentText().toStdString(), item.Priority);
        // cleanText gives the spin box's value without any prefix or suffix, to match Delay as it
        // is stored.
        EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->cleanText().toStdString(), item.Delay);
        // The box is checked exactly when Wait holds "X".
        EXPECT_EQ(named<QCheckBox>(*f1, "checkbox_wait")->isChecked(), item.Wait == "X");
    }

    // The scripts each test opens or saves are written here.
    TempDir dir;
};

// ---- every kind of change: done, undone, redone ------------------------------------------

struct StepCase {
    // Used as the test's name and by PrintTo.
    const char* name;
    // The row selected right after the script is opened, before act runs.
    int selected;
    // Makes the change through the window's widgets or actions.
    std::function<void(Tf1&)> act;
    // The rows expected after act and again after each redo.
    Rows after;
    // The row expected to be selected after the undo and after the redo; -1 means none.
    int selectedAfterUndo, selectedAfterRedo;
};

// gtest finds this overload for the parameter, so a failing case prints its name instead of raw
// bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// The script every case starts from.
const Rows Opened{
    {.command = "Run", .filename = "/bin/a", .parameter = "-x", .workingDir = "/w"},
    {.command = "Copy", .filename = "/src", .parameter = "/dst"},
    {.command = "MakeDir", .filename = "/m", .enabled = false},
};

class Steps : public History, public ::testing::WithParamInterface<StepCase> {};

// Each case is checked the same way: one change, one undo back to the opened rows, one redo, then
// Ctrl+Z and Ctrl+Y once more.
TEST_P(Steps, AreOneStepUndoneAndRedoneWithTheRowTheyConcernSelected) {
    const StepCase& c = GetParam();
    open(Opened, c.selected);
    // A freshly opened script starts with an empty history.
    ASSERT_FALSE(canUndo());
    c.act(*f1);
    ASSERT_EQ(rows(), rendered(c.after));
    ASSERT_TRUE(canUndo());

    undoKey();
    EXPECT_EQ(rows(), rendered(Opened));
    EXPECT_EQ(f1->selectedRow(), c.selectedAfterUndo);
    expectFieldsShowTheSelectedRow();
    // If undo is still enabled here, the change was recorded as more than one step.
    EXPECT_FALSE(canUndo()) << "more than one step";
    EXPECT_TRUE(canRedo());
    // Undo back to the rows as opened clears the modified flag.
    EXPECT_FALSE(Config.Modified); // back to the script as opened

    redoKey();
    EXPECT_EQ(rows(), rendered(c.after));
    EXPECT_EQ(f1->selectedRow(), c.selectedAfterRedo);
    expectFieldsShowTheSelectedRow();
    EXPECT_TRUE(Config.Modified);
    // After redo, the change is the newest step, so nothing is left to redo.
    EXPECT_FALSE(canRedo());

    // Ctrl+Y makes it again too.
    undoKey();
    EXPECT_EQ(rows(), rendered(Opened));
    press(Qt::Key_Y);
    EXPECT_EQ(rows(), rendered(c.after));
}

// The last argument names each instance after its case, so case names must be unique and usable as
// test names.
INSTANTIATE_TEST_SUITE_P(
    Table, Steps,
    ::testing::Values(
        StepCase{"typingIntoFilename",
                 0,
                 [](Tf1& f) {
                     // End, then "yz", turns "/bin/a" into "/bin/ayz".
                     named<QLineEdit>(f, "edit_filename")->setFocus();
                     QTest::keyClick(named<QLineEdit>(f, "edit_filename"), Qt::Key_End);
                     QTest::keyClicks(named<QLineEdit>(f, "edit_filename"), "yz");
                 },
                 {{.command = "Run", .filename = "/bin/ayz", .parameter = "-x", .workingDir = "/w"},
                  Opened[1],
                  Opened[2]},
                 0,
                 0},
        StepCase{"commandChosenClearsUnusedFields",
                 0,
                 [](Tf1& f) {
                     // Typing "C" picks a Copy entry. The expected row keeps filename and
                     // parameter but loses workingDir, and a single undo restores both the command
                     // and "/w", so the clearing is part of the same step.
                     named<QComboBox>(f, "combo_command")->setFocus();
                     QTest::keyClicks(named<QComboBox>(f, "combo_command"), "C");
                 },
                 {{.command = "Copy", .filename = "/bin/a", .parameter = "-x"}, Opened[1], Opened[2]},
                 0,
                 0},
        StepCase{"priority",
                 0,
                 [](Tf1& f) {
                     named<QComboBox>(f, "combo_prio")->setFocus();
                     // Down moves to the priority entry after the row's current one, which the
                     // expected row gives as "Idle".
                     QTest::keyClick(named<QComboBox>(f, "combo_prio"), Qt::Key_Down);
                 },
                 {{.command = "Run",
                   .filename = "/bin/a",
                   .parameter = "-x",
                   .workingDir = "/w",
                   .priority = "Idle"},
                  Opened[1],
                  Opened[2]},
                 0,
                 0},
        StepCase{"runMode",
                 0,
                 [](Tf1& f) {
                     named<QComboBox>(f, "combo_runmode")->setFocus();
                     // End picks the last run mode entry, which the expected row gives as min =
                     // true.
                     QTest::keyClick(named<QComboBox>(f, "combo_runmode"), Qt::Key_End);
                 },
                 {{.command = "Run",
                   .filename = "/bin/a",
                   .parameter = "-x",
                   .workingDir = "/w",
                   .min = true},
                  Opened[1],
                  Opened[2]},
                 0,
                 0},
        StepCase{"delayTyped",
                 1,
                 [](Tf1& f) {
                     named<QSpinBox>(f, "spin_delay")->setFocus();
                     // Selecting all first makes "250" replace the current delay instead of being
                     // added to it.
                     named<QSpinBox>(f, "spin_delay")->selectAll();
                     QTest::keyClicks(named<QSpinBox>(f, "spin_delay"), "250");
                 },
                 {Opened[0],
                  {.command = "Copy", .filename = "/src", .parameter = "/dst", .delay = "250"},
                  Opened[2]},
                 1,
                 1},
        StepCase{"wait",
                 0,
                 [](Tf1& f) {
                     // The click at (5, 8) lands inside the check box and toggles Wait.
                     QTest::mouseClick(named<QCheckBox>(f, "checkbox_wait"), Qt::LeftButton, {}, QPoint(5, 8));
                 },
                 {{.command = "Run",
                   .filename = "/bin/a",
                   .parameter = "-x",
                   .workingDir = "/w",
                   .wait = true},
                  Opened[1],
                  Opened[2]},
                 0,
                 0},
        StepCase{"tickWithTheSpaceKey",
                 2,
                 [](Tf1& f) {
                     named<BatchListView>(f, "l1")->setFocus();
                     // Space on the list ticks row 2, which was opened disabled.
                     QTest::keyClick(named<BatchListView>(f, "l1"), Qt::Key_Space);
                 },
                 {Opened[0], Opened[1], {.command = "MakeDir", .filename = "/m"}},
                 2,
                 2},
        StepCase{"add",
                 1,
                 [](Tf1& f) { QTest::keyClick(named<QLineEdit>(f, "edit_filename"), Qt::Key_A, Qt::ControlModifier); },
                 {Opened[0], Opened[1], Opened[2],
                  {.command = "Copy", .filename = "/src", .parameter = "/dst"}},
                 1,
                 3},
        StepCase{"delete",
                 1,
                 [](Tf1& f) { f.findChild<QAction*>("edit_delete")->trigger(); },
                 {Opened[0], Opened[2]},
                 1,
                 1},
        StepCase{"deleteAll",
                 0,
                 [](Tf1& f) { f.findChild<QAction*>("edit_deleteall")->trigger(); },
                 {},
                 0,
                 -1},
        StepCase{"moveUp",
                 1,
                 [](Tf1& f) { f.findChild<QAction*>("shortcut_up")->trigger(); },
                 {Opened[1], Opened[0], Opened[2]},
                 1,
                 0},
        StepCase{"moveDown",
                 0,
                 [](Tf1& f) { f.findChild<QAction*>("shortcut_down")->trigger(); },
                 {Opened[1], Opened[0], Opened[2]},
                 0,
                 1},
        StepCase{"dragFirstOntoLast",
                 0,
                 [](Tf1& f) {
                     // Calls the drop handling directly with the centre of row 2's cell. The
                     // expected rows show row 0 landing just above the row it was dropped on:
                     // [0,1,2] becomes [1,0,2].
                     BatchListView* list = named<BatchListView>(f, "l1");
                     list->rowDroppedAt(list->visualRect(list->model()->index(2, 1)).center());
                 },
                 {Opened[1], Opened[0], Opened[2]},
                 0,
                 1},
        StepCase{"cut",
                 1,
                 [](Tf1& f) { f.findChild<QAction*>("edit_cut")->trigger(); },
                 {Opened[0], Opened[2]},
                 1,
                 1},
        StepCase{"deleteKeyOnTheLastRow",
                 2,
                 [](Tf1& f) {
                     named<BatchListView>(f, "l1")->setFocus();
                     // Once the last row is deleted, the selection moves to the new last row,
                     // index 1.
                     QTest::keyClick(named<BatchListView>(f, "l1"), Qt::Key_Delete);
                 },
                 {Opened[0], Opened[1]},
                 2,
                 1},
        StepCase{"pasteAboveTheSelectedRow",
                 2,
                 [](Tf1& f) {
                     f.selectRow(0);
                     // Copy adds no step, so the one-step check in the test still holds after the
                     // paste.
                     f.findChild<QAction*>("edit_copy")->trigger(); // changes nothing
                     f.selectRow(2);
                     // The paste goes in above the selected row, at index 2. After the redo, the
                     // row that was selected is at index 3 and stays selected.
                     f.findChild<QAction*>("edit_paste")->trigger();
                 },
                 {Opened[0], Opened[1], Opened[0], Opened[2]},
                 2,
                 3},
        StepCase{"filesDropped",
                 0,
                 [](Tf1& f) {
                     // Each dropped file becomes a Run row at the end, with its folder as working
                     // directory: "/opt/tools/a.sh" gives "/opt/tools", and "/b.sh" gives "/". All
                     // the added rows form one step, and the last of them, index 4, is selected
                     // after the redo.
                     dropUrls(named<BatchListView>(f, "l1")->viewport(), {QUrl::fromLocalFile("/opt/tools/a.sh"),
                                                 QUrl::fromLocalFile("/b.sh")});
                 },
                 {Opened[0], Opened[1], Opened[2],
                  {.command = "Run", .filename = "/opt/tools/a.sh", .workingDir = "/opt/tools"},
                  {.command = "Run", .filename = "/b.sh", .workingDir = "/"}},
                 0,
                 4}),
    [](const auto& param) { return std::string(param.param.name); });

// Delete all among other steps: each step taken back and made again in turn, twice over, leaves
// the rows of that point. The rows deleted go into the history and come back as they were, the
// same items, not copies of them.
TEST_F(History, DeleteAllAmongOtherStepsGoesBackAndForthWithTheSameItems) {
    open(Opened, 1);
    trigger("edit_delete");
    const Rows afterDelete{Opened[0], Opened[2]};
    // The address of an item that survives the delete, so a later check can tell the same object
    // from an equal copy.
    const TBatchItem* firstItem = &f1->document().at(0);
    trigger("edit_deleteall");
    trigger("edit_add");
    ASSERT_EQ(f1->document().size(), 1u);
    const std::vector<std::string> afterAdd = rows();

    // The second round shows that redo followed by undo again still brings back the same items.
    for (int round = 0; round < 2; ++round) {
        undoKey();
        EXPECT_EQ(rows(), std::vector<std::string>{});
        undoKey();
        EXPECT_EQ(rows(), rendered(afterDelete));
        // Equal addresses show that undoing delete all put back the stored items themselves.
        EXPECT_EQ(&f1->document().at(0), firstItem);
        undoKey();
        EXPECT_EQ(rows(), rendered(Opened));
        EXPECT_FALSE(canUndo());
        redoKey();
        EXPECT_EQ(rows(), rendered(afterDelete));
        redoKey();
        EXPECT_EQ(rows(), std::vector<std::string>{});
        redoKey();
        EXPECT_EQ(rows(), afterAdd);
        EXPECT_FALSE(canRedo());
    }
}

// ---- typing -----------------------------------------------------------------------------

TEST_F(History, TypingIsOneStepUntilAnotherFieldOrRowIsChosen) {
    open({{.filename = "a"}, {.filename = "b"}}, 0);
    // The steps are cut where the field changes. Typing "12", then "34" in parameter, then "56"
    // back in filename gives three steps. Clicking working dir with nothing typed still ends the
    // step, so "7" is a fourth step. Each row click starts another, so "8" and "9" are two more,
    // six in all.
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "12");
    typeInto(named<QLineEdit>(*f1, "edit_parameter"), "34");
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "56");
    QTest::mouseClick(named<QLineEdit>(*f1, "edit_workingdir"),
                      Qt::LeftButton); // chosen, nothing typed
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "7");
    clickRow(1);
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "8");
    clickRow(0);
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "9");
    ASSERT_EQ(rows(),
              rendered(Rows{{.filename = "a125679", .parameter = "34"}, {.filename = "b8"}}));
    // The label names the field of the newest step.
    EXPECT_EQ(named<QAction>(*f1, "edit_undo")->text(), "Undo Filename");

    // Each entry is the rows after that many undos, taking back "9", "8", "7", "56", "34" and "12"
    // in turn.
    const std::vector<Rows> undone{
        {{.filename = "a12567", .parameter = "34"}, {.filename = "b8"}},
        {{.filename = "a12567", .parameter = "34"}, {.filename = "b"}},
        {{.filename = "a1256", .parameter = "34"}, {.filename = "b"}},
        {{.filename = "a12", .parameter = "34"}, {.filename = "b"}},
        {{.filename = "a12"}, {.filename = "b"}},
        {{.filename = "a"}, {.filename = "b"}},
    };
    // Each undo selects the row its step changed; only the second undo concerns row 1.
    const std::vector<int> selected{0, 1, 0, 0, 0, 0};
    for (std::size_t step = 0; step < undone.size(); ++step) {
        undoKey();
        EXPECT_EQ(rows(), rendered(undone[step])) << "undo " << step + 1;
        EXPECT_EQ(f1->selectedRow(), selected[step]) << "undo " << step + 1;
    }
    EXPECT_FALSE(canUndo());
    // With nothing left to undo the label is bare, while redo names the step it would make again.
    EXPECT_EQ(named<QAction>(*f1, "edit_undo")->text(), "Undo");
    EXPECT_EQ(named<QAction>(*f1, "edit_redo")->text(), "Redo Filename");
}

TEST_F(History, CtrlZInATextFieldUndoesTheBatchWhereTheFieldShowsARow) {
    open({{.filename = "a"}, {.filename = "b"}}, 1);
    // The fields still show "b" from selected row 1, so typing "zz" gives "bzz".
    f1->findChild<QAction*>("edit_deleteall")->trigger();
    // No row selected: the fields are the template for Add, and a field takes back its own
    // typing first; the batch's history answers once the field has none left.
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "zz");
    undoKey();
    // The field's own undo takes back "zz" as a whole and leaves the document untouched.
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "b");
    EXPECT_TRUE(f1->document().empty());
    // The field has no typing left to take back, so this key reaches the batch history and undoes
    // the delete all.
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "a"}, {.filename = "b"}}));
    EXPECT_EQ(f1->selectedRow(), 1);
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "b");
    // With a row selected the field's text is the row's: the batch's history takes the key.
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_filename")->hasFocus());
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "x");
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "a"}, {.filename = "b"}}));
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "b");
    redoKey();
    // Redo puts back the typed "x" without taking the focus from the field.
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "bx");
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_filename")->hasFocus());
}

// ---- the modified state and the history's life --------------------------------------------

TEST_F(History, UndoingBackToTheSavedRowsClearsTheModifiedState) {
    open({{.filename = "a"}}, 0);
    // The caption joins the application title with the script's full path.
    const std::string opened = "Tasklane - " + (dir / "batch.tln");
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "x");
    EXPECT_TRUE(Config.Modified);
    undoKey();
    EXPECT_FALSE(Config.Modified);
    EXPECT_FALSE(f1->findChild<QToolButton*>("button_save")->isEnabled());
    EXPECT_EQ(caption(), opened);
    redoKey();
    EXPECT_TRUE(Config.Modified);
    EXPECT_TRUE(f1->findChild<QToolButton*>("button_save")->isEnabled());

    // Ctrl+S saves the current rows and clears the modified flag.
    press(Qt::Key_S); // saved as "ax"
    EXPECT_FALSE(Config.Modified);
    typeInto(named<QLineEdit>(*f1, "edit_filename"),
             "y"); // after a save, typing on is a step of its own
    // Undo back to the saved rows counts as unmodified, even though they differ from the rows as
    // opened.
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "ax"}}));
    EXPECT_FALSE(Config.Modified);
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "a"}}));
    EXPECT_TRUE(Config.Modified); // what was opened is no longer what is saved
    EXPECT_EQ(caption(), opened);
    // Ctrl+Y returns to "ax", which matches the file, so the flag clears again; the file itself is
    // read back to confirm it holds "ax".
    press(Qt::Key_Y);
    EXPECT_FALSE(Config.Modified);
    EXPECT_EQ(readFile(dir / "batch.tln"), scriptTextOf({{.filename = "ax"}}));
}

// The history keeps the last 100 steps: the oldest go first, the saved state with them.
TEST_F(History, KeepsTheLastHundredStepsAndDropsTheOldestFirst) {
    open({{.filename = "opened"}}, 0);
    // 103 additions on top of the one opened row give 104 rows and 103 steps, three more than the
    // history keeps.
    for (int step = 0; step < 103; ++step) {
        trigger("edit_add");
    }
    ASSERT_EQ(f1->document().size(), 104u);
    int undone = 0;
    // The cap of 200 stops the loop if undo never becomes disabled.
    while (canUndo() && undone < 200) {
        undoKey();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    // The first three additions are the ones no longer in the history.
    EXPECT_EQ(f1->document().size(), 4u);
    EXPECT_EQ(rows().front(), rendered(Rows{{.filename = "opened"}}).front());
    EXPECT_TRUE(Config.Modified); // the opened rows cannot be reached again
    // An undo key with an empty history leaves the rows as they are.
    undoKey();
    EXPECT_EQ(f1->document().size(), 4u);

    int redone = 0;
    // Redo can make again every one of the 100 steps that were kept.
    while (canRedo() && redone < 200) {
        redoKey();
        ++redone;
    }
    EXPECT_EQ(redone, 100);
    EXPECT_EQ(f1->document().size(), 104u);
}

TEST_F(History, NewAndOpenStartAFreshHistoryAndAFailedOpenKeepsIt) {
    open({{.filename = "a"}, {.filename = "b"}}, 0);
    trigger("edit_delete");
    // AskNo is queued before each action that replaces changed rows, so no question waits for a
    // user.
    isokSetNextAnswer(AskNo);
    trigger("file_new");
    EXPECT_FALSE(canUndo());
    // With the history cleared, the undo key cannot bring back the deleted row.
    undoKey();
    EXPECT_TRUE(f1->document().empty());

    trigger("edit_add");
    ASSERT_TRUE(canUndo());
    isokSetNextAnswer(AskNo);
    open({{.filename = "c"}}, 0, "other.tln");
    EXPECT_FALSE(canUndo());
    // Opening another script also clears the history, so undo cannot return to the added row.
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "c"}}));

    // A script that cannot be read leaves the rows, and what was done to them can be undone.
    typeInto(named<QLineEdit>(*f1, "edit_filename"), "d");
    // A file that does not read as a script, opened after the "d" was typed.
    writeFile(dir / "bad.tln", "not a script\r\n");
    isokSetNextAnswer(AskNo);
    FileDialogs::setNextFileName(QString::fromStdString(dir / "bad.tln"));
    trigger("file_open");
    // Exactly one message box is recorded, from the failed open.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(canUndo());
    // The history from before the failed open is kept, so undo takes back the "d".
    undoKey();
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "c"}}));
}

// ---- the Edit menu ------------------------------------------------------------------------

TEST_F(History, TheEditMenuNamesTheStepsItWouldTakeBackAndMakeAgain) {
    open({{.filename = "a"}, {.filename = "b"}}, 0);
    EXPECT_FALSE(named<QAction>(*f1, "edit_undo")->isEnabled());
    EXPECT_FALSE(named<QAction>(*f1, "edit_redo")->isEnabled());
    trigger("shortcut_down");
    trigger("edit_delete");
    // Undoing the delete leaves the move as the newest step and the delete as the step to redo.
    undoKey();
    EXPECT_EQ(named<QAction>(*f1, "edit_undo")->text(), "Undo Move");
    EXPECT_EQ(named<QAction>(*f1, "edit_redo")->text(), "Redo Delete");
    // Opened as a user does, with Alt+E.
    QTest::keyClick(f1.get(), Qt::Key_E, Qt::AltModifier);
    // qWaitFor keeps processing events until the menu is shown or its timeout passes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return named<QMenu>(*f1, "main_edit")->isVisible(); }));
    const QImage shot = SaveScreenshot(named<QMenu>(*f1, "main_edit"), "editor-menu-edit-undo");
    // The screenshot must cover the whole menu.
    EXPECT_EQ(shot.size(), named<QMenu>(*f1, "main_edit")->size());
    // Undo and Redo must be the menu's first two entries, which the Return below relies on.
    EXPECT_EQ(named<QMenu>(*f1, "main_edit")->actions().at(0), named<QAction>(*f1, "edit_undo"));
    EXPECT_EQ(named<QMenu>(*f1, "main_edit")->actions().at(1), named<QAction>(*f1, "edit_redo"));
    // Its first entry takes back the move.
    QTest::keyClick(named<QMenu>(*f1, "main_edit"), Qt::Key_Return);
    EXPECT_EQ(rows(), rendered(Rows{{.filename = "a"}, {.filename = "b"}}));
    // Choosing an entry closes the menu.
    EXPECT_FALSE(named<QMenu>(*f1, "main_edit")->isVisible());
}

} // namespace
