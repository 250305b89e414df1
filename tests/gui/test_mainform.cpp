// The editor's main window on the offscreen platform, driven through its widgets and keys.
#include "gui/editorwindowtest.h"
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/editor/batchlistview.h"
#include "gui/editor/batchmodel.h"
#include "gui/editor/mainform.h"
#include "gui/namedchild.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using Cells = std::vector<std::string>;

// Builds an item from cells given in column order, command first. Missing cells are padded with
// empty strings, so row({"Run", "a"}) has Filename "a" and every other field empty, and the item
// is ticked unless told otherwise.
TBatchItem row(Cells cells, bool ticked = true) {
    cells.resize(BatchFieldCount);
    TBatchItem item;
    for (int f = 0; f < BatchFieldCount; ++f) {
        fieldOf(item, static_cast<BatchField>(f)) = cells[static_cast<std::size_t>(f)];
    }
    item.Enabled = ticked;
    return item;
}

// Every helper reads the list's model and not the document, so it checks what the list shows.
class Editor : public EditorWindowTest {
  protected:
    // Replaces the whole batch and selects the given row (-1 for none). Only then does it clear
    // the modified flag and refresh the toolbar, so each test starts unmodified with Save off,
    // whatever loading and selecting did.
    void load(const std::vector<TBatchItem>& items, int selected = -1) {
        f1->document().replaceAll(items);
        f1->selectRow(selected);
        Config.Modified = false;
        f1->UpdateToolbar();
    }
    // The caption and eight cells of a row as the list shows them.
    Cells shown(int r) const {
        Cells cells;
        const QAbstractItemModel* model = named<BatchListView>(*f1, "l1")->model();
        for (int c = 0; c < BatchFieldCount; ++c) {
            cells.push_back(model->index(r, c).data().toString().toStdString());
        }
        return cells;
    }
    // A row counts as ticked only when column 0's check state is Qt::Checked.
    bool ticked(int r) const {
        return named<BatchListView>(*f1, "l1")
                   ->model()
                   ->index(r, 0)
                   .data(Qt::CheckStateRole)
                   .value<Qt::CheckState>() == Qt::Checked;
    }
    std::vector<std::string> filenames() const {
        std::vector<std::string> names;
        for (const TBatchItem& item : f1->document().items()) {
            names.push_back(item.Filename);
        }
        return names;
    }
    void tick(int r, bool on) {
        // Goes through the model's check-state role on column 0, not through the document.
        named<BatchListView>(*f1, "l1")->model()->setData(
            named<BatchListView>(*f1, "l1")->model()->index(r, 0), on ? Qt::Checked : Qt::Unchecked,
            Qt::CheckStateRole);
    }
    // Chooses a command the way a user does with the keyboard: typing its first letter.
    void chooseCommand(const char* letter) {
        QTest::qWait(2); // a new search, not the letters before it
        QTest::keyClicks(named<QComboBox>(*f1, "combo_command"), letter);
    }
    void trigger(const char* action) { f1->findChild<QAction*>(action)->trigger(); }
    bool enabled(const char* button) const {
        return f1->findChild<QToolButton*>(button)->isEnabled();
    }
};

// ---- the model -----------------------------------------------------------------------------

TEST(BatchModelTest, PassesTheModelTesterThroughEveryKindOfChange) {
    // The tester checks the model's signals and answers after every change and aborts at the first
    // broken rule, so each document operation below must be announced correctly.
    BatchDocument document;
    BatchModel model(document);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    document.replaceAll({row({"Run", "a"}), row({"Copy", "b"}), row({"", ""}, false)});
    document.append(row({"MakeDir", "c"}));
    document.insert(0, row({"Delete", "d"}));
    document.setField(2, BatchField::Parameter, "p");
    document.setEnabled(3, true);
    // The rows are d, a, b, blank, c here; moving row 0 to before row 5, the end, gives a, b,
    // blank, c, d.
    EXPECT_TRUE(model.moveRows({}, 0, 1, {}, 5));
    EXPECT_FALSE(model.moveRows({}, 1, 1, {}, 2)); // in front of the row below it: no move
    // Moving d back to the front and removing a then leave d, b, blank, c: four rows, with b's
    // Parameter "p" in row 1, column 3.
    document.move(4, 0);
    document.remove(1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(0, 1).data().toString(), "d");
    EXPECT_EQ(model.index(3, 1).data().toString(), "c");
    EXPECT_EQ(model.index(1, 3).data().toString(), "p");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Working dir");
    document.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// ---- layout --------------------------------------------------------------------------------

TEST_F(Editor, EveryPartIsThereByItsName) {
    // Widgets are found by object name, so renaming one breaks this and every lookup by that name.
    for (const char* name : {"MainMenu1",
                             "Panel1",
                             "Dock971",
                             "Toolbar",
                             "Panel2",
                             "combo_command",
                             "combo_prio",
                             "combo_runmode",
                             "edit_filename",
                             "edit_parameter",
                             "edit_workingdir",
                             "spin_delay",
                             "checkbox_wait",
                             "Bevel5",
                             "l1",
                             "s1",
                             "button_new",
                             "button_open",
                             "button_save",
                             "button_add",
                             "button_execute",
                             "button_cut",
                             "button_copy",
                             "button_paste"}) {
        EXPECT_NE(f1->findChild<QWidget*>(name), nullptr) << name;
    }
    for (const char* name :
         {"file_new",         "file_open",         "file_save",      "file_saveas",
          "file_savedesktop", "file_savestartup",  "file_execute",   "file_exit",
          "edit_undo",        "edit_redo",         "edit_add",       "edit_cut",
          "edit_copy",        "edit_paste",        "edit_delete",    "edit_deleteall",
          "edit_start",       "settings_1",        "settings_2",     "settings_3",
          "settings_4",       "file_register",     "help_con",       "help_first",
          "help_status",      "OurotherProducts1", "help_visit",     "help_about",
          "shortcut_cut",     "shortcut_copy",     "shortcut_paste", "shortcut_delete",
          "shortcut_start",   "shortcut_up",       "shortcut_down"}) {
        EXPECT_NE(f1->findChild<QAction*>(name), nullptr) << name;
    }
}

TEST_F(Editor, MenusHoldTheirEntriesSeparatorsAndKeys) {
    // A separator shows as "-". Any other entry shows as its text, followed by its first shortcut
    // in Qt's portable form when it has one.
    auto entries = [](QMenu* menu) {
        std::vector<std::string> texts;
        for (QAction* a : menu->actions()) {
            const std::string key = a->shortcut().toString().toStdString();
            texts.push_back(
                a->isSeparator() ? "-" : a->text().toStdString() + (key.empty() ? "" : " " + key));
        }
        return texts;
    };
    EXPECT_EQ(entries(named<QMenu>(*f1, "main_file")),
              (std::vector<std::string>{
                  "New Ctrl+N", "Open... Ctrl+O", "-", "Save Ctrl+S", "Save as...", "-",
                  "Save batchfile to desktop...", "Save batchfile to startup folder...", "-",
                  "Execute Ctrl+E", "Preview Ctrl+P", "Recent files", "-", "Exit"}));
    EXPECT_EQ(entries(named<QMenu>(*f1, "main_edit")),
              (std::vector<std::string>{"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "-", "Add Ctrl+A", "-",
                                        "Cut", "Copy", "Paste", "-", "Delete", "Delete all", "-",
                                        "Start item Ctrl+T"}));
    // Redo answers to two keys; the menu text above shows only the first.
    EXPECT_EQ(named<QAction>(*f1, "edit_redo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_EQ(entries(named<QMenu>(*f1, "PopupMenu1")),
              (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Delete", "-", "Start item",
                                        "Move Up", "Move Down"}));
    EXPECT_EQ(named<QMenu>(*f1, "main_help")->title(),
              " &Help"); // shown " Help", opened with Alt+H
    EXPECT_EQ(named<QMenu>(*f1, "main_file")->title(), "&File");
    EXPECT_FALSE(named<QMenu>(*f1, "file_recentfiles")->isEnabled());
}

// Positions are exact pixels on the offscreen platform, so any layout change must update these
// numbers.
TEST_F(Editor, FieldsStandAtTheirPlacesAndFollowTheWidth) {
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->geometry(), QRect(65, 9, 107, 21));
    EXPECT_EQ(named<QComboBox>(*f1, "combo_prio")->geometry(), QRect(65, 39, 107, 21));
    EXPECT_EQ(named<QComboBox>(*f1, "combo_runmode")->geometry(), QRect(65, 68, 107, 21));
    // Wider than 58, so that its largest value shows whole.
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->geometry(), QRect(240, 69, 73, 21));
    EXPECT_EQ(named<QFrame>(*f1, "Panel2")->height(), 99);
    // Taller than 47 and 41, so that glyph and caption show whole.
    EXPECT_EQ(named<QFrame>(*f1, "Panel1")->height(), 61);
    EXPECT_EQ(f1->findChild<QToolButton*>("button_add")->size(), QSize(65, 49));
    EXPECT_EQ(f1->minimumSize(), QSize(586, 330));
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->count(), 9);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->maxVisibleItems(), 15);
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->singleStep(), 500);
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->maximum(), 99999999);
    // The first holds "Text to Clipboard" beside the check box.
    const std::vector<int> widths{103, 165, 100, 100, 46, 32, 32, 39, 34};
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(named<BatchListView>(*f1, "l1")->horizontalHeader()->sectionSize(c),
                  widths[static_cast<std::size_t>(c)])
            << c;
    }
    struct Width {
        int window, filename, workingDir;
    };
    // Filename and Parameter are always the window's width less 267 px, and Working dir its width
    // less 517 px: 586 gives 319 and 69, and 900 gives 633 and 383.
    for (const Width w : {Width{586, 319, 69}, Width{677, 410, 160}, Width{900, 633, 383}}) {
        f1->resize(w.window, 495);
        // Lets the resize reach the layout before the geometries are read.
        QApplication::processEvents();
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->geometry(), QRect(240, 9, w.filename, 21))
            << w.window;
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_parameter")->geometry(),
                  QRect(240, 39, w.filename, 21))
            << w.window;
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_workingdir")->geometry(),
                  QRect(490, 68, w.workingDir, 21))
            << w.window;
    }
}

TEST_F(Editor, NoLabelIsCutAndTheToolbarFollowsTheSetting) {
    // Each label must be at least as wide as it wants and overlap none of the panel's direct
    // children that are not labels. findChildren searches every level, so the parent test leaves
    // nested widgets out.
    for (QLabel* label : named<QFrame>(*f1, "Panel2")->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        const QRect place = label->geometry();
        for (QWidget* field : named<QFrame>(*f1, "Panel2")->findChildren<QWidget*>()) {
            if (field != label && field->parent() == named<QFrame>(*f1, "Panel2") &&
                !qobject_cast<QLabel*>(field)) {
                EXPECT_FALSE(place.intersects(field->geometry()))
                    << label->text().toStdString() << " under "
                    << field->objectName().toStdString();
            }
        }
    }
    EXPECT_GE(named<QCheckBox>(*f1, "checkbox_wait")->width(),
              named<QCheckBox>(*f1, "checkbox_wait")->sizeHint().width());
    EXPECT_TRUE(named<QFrame>(*f1, "Panel1")->isVisible());
    // The toolbar is hidden in a window built after Small is switched off; f1 was built before and
    // was checked above.
    Config.Small = false;
    Tf1 withoutToolbar;
    withoutToolbar.show();
    EXPECT_FALSE(named<QFrame>(withoutToolbar, "Panel1")->isVisible());
}

// The toolbar's buttons keep the Part's size only as long as glyph and caption fit in it.
TEST_F(Editor, ToolbarButtonsShowTheirGlyphAndWholeCaption) {
    for (const char* name : {"button_new", "button_open", "button_save", "button_add",
                             "button_execute", "button_cut", "button_copy", "button_paste"}) {
        // Each button must be at least its size hint in both directions and show a glyph at least
        // 16 px high.
        const auto* button = f1->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        EXPECT_GE(button->height(), button->sizeHint().height()) << name;
        EXPECT_GE(button->iconSize().height(), 16) << name;
    }
    SaveScreenshot(named<QFrame>(*f1, "Panel1"), "toolbar-captions");
}

// The Command column, at its default width, shows every command word whole beside the check
// box.
TEST_F(Editor, CommandColumnShowsEveryCommandWordWhole) {
    std::vector<TBatchItem> items;
    for (const CommandWord& command : CommandWords) {
        // One row per command word, ticked on even rows, so the column's widest word is measured
        // beside both box states.
        items.push_back(row({std::string(command.word), "/usr/bin/true"}, items.size() % 2 == 0));
    }
    load(items);
    // The cast reaches the public sizeHintForColumn of QAbstractItemView; being virtual, it still
    // runs the view's own version.
    EXPECT_GE(
        named<BatchListView>(*f1, "l1")->horizontalHeader()->sectionSize(0),
        static_cast<QAbstractItemView*>(named<BatchListView>(*f1, "l1"))->sizeHintForColumn(0));
    SaveScreenshot(named<BatchListView>(*f1, "l1"), "command-column");
}

// The header's titles are drawn in the list's font and never in bold, since no section is ever
// highlighted: a column fitted to its title by a double click on its divider takes the width of
// the title as drawn, and the header is as high as that font needs.
TEST_F(Editor, AColumnFittedToItsTitleTakesTheTitlesWidthAsDrawn) {
    QHeaderView* header = named<BatchListView>(*f1, "l1")->horizontalHeader();
    ASSERT_EQ(QFontInfo(header->font()).pixelSize(), 9);
    ASSERT_FALSE(QFontInfo(header->font()).bold());
    // The last pixel of section 2, Working dir, is where its divider lies, and a double click
    // there fits the section.
    const int divider = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(divider, header->height() / 2));
    // 56 px and a 15 px header follow from the 9 px regular font; a bold font would give other
    // values.
    EXPECT_EQ(header->sectionSize(2), 56);
    EXPECT_EQ(header->height(), 15);
}

// The darkest grey (0 black, 255 white) inside a part of the picture.
int darkest(const QImage& image, const QRect& part) {
    // Starts at white, so an empty part gives 255; QRect's bottom and right are the last pixels
    // inside, hence the inclusive loops.
    int result = 255;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            result = std::min(result, qGray(image.pixel(x, y)));
        }
    }
    return result;
}

// A switched-off row is told at a glance: its box has a frame that stands out from the grid,
// and its text is greyed.
TEST_F(Editor, SwitchedOffRowsShowAFramedBoxAndGreyText) {
    // Rows 0 and 1 hold the same text and differ only in the tick; row 2 is selected, so neither
    // of the two is drawn highlighted.
    load({row({"Run", "/usr/bin/same"}, true), row({"Run", "/usr/bin/same"}, false),
          row({"Run", "/usr/bin/other"}, true)},
         2);
    QApplication::processEvents();
    const QImage list =
        SaveScreenshot(named<BatchListView>(*f1, "l1")->viewport(), "switched-off-row");
    auto cell = [&](int r, int c) {
        return named<BatchListView>(*f1, "l1")->visualRect(
            named<BatchListView>(*f1, "l1")->model()->index(r, c));
    };
    // Two pixels are trimmed off each side to keep grid lines out of the text measure.
    const int onText = darkest(list, cell(0, 1).adjusted(2, 2, -2, -2));
    const int offText = darkest(list, cell(1, 1).adjusted(2, 2, -2, -2));
    EXPECT_LE(onText, 60);
    EXPECT_GE(offText, onText + 60) << "the switched-off row's text is not greyed";
    // The box: the left part of the first cell, the grid line left out.
    const QRect box = cell(1, 0).adjusted(1, 1, 0, -1);
    // The first 18 px of the cell hold the box, and a frame darker than grey 140 must be in there.
    EXPECT_LE(darkest(list, QRect(box.left(), box.top(), 18, box.height())), 140)
        << "the empty box has no frame to see";
}

// Space ticks or unticks the selected row whichever of its cells was clicked.
class SpaceTicks : public Editor, public ::testing::WithParamInterface<int> {};

// The click lands 4 px inside the cell's right edge, away from the check box at the left of column
// 0, so it selects row 1 without toggling it.
TEST_P(SpaceTicks, TheSelectedRowFromAnyColumn) {
    load({row({"Run", "/usr/bin/a"}), row({"Copy", "/usr/bin/b", "", "/tmp/b"})});
    const QModelIndex cell = named<BatchListView>(*f1, "l1")->model()->index(1, GetParam());
    // Column 8 may lie outside the viewport; scrolling first makes visualRect a place the click
    // can reach.
    named<BatchListView>(*f1, "l1")->scrollTo(cell);
    const QRect place = named<BatchListView>(*f1, "l1")->visualRect(cell);
    QTest::mouseClick(named<BatchListView>(*f1, "l1")->viewport(), Qt::LeftButton, {},
                      QPoint(place.right() - 4, place.center().y()));
    ASSERT_EQ(f1->selectedRow(), 1);
    ASSERT_TRUE(ticked(1));
    // Space toggles only the selected row, marks the batch modified and keeps the selection.
    QTest::keyClick(named<BatchListView>(*f1, "l1"), Qt::Key_Space);
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(ticked(0));
    EXPECT_TRUE(Config.Modified);
    QTest::keyClick(named<BatchListView>(*f1, "l1"), Qt::Key_Space);
    EXPECT_TRUE(ticked(1));
    EXPECT_EQ(f1->selectedRow(), 1);
}

// Column 0 holds the box, columns 1 and 3 are text cells and column 8 is the last column.
INSTANTIATE_TEST_SUITE_P(Columns, SpaceTicks, ::testing::Values(0, 1, 3, 8));

// The delay field shows its largest value whole, and nothing of the panel stands on another.
TEST_F(Editor, DelayFieldShowsItsLargestValueWhole) {
    // The spin box's maximum, eight digits, must fit its width.
    named<QSpinBox>(*f1, "spin_delay")->setValue(99999999);
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->text(), "99999999");
    EXPECT_GE(named<QSpinBox>(*f1, "spin_delay")->width(),
              named<QSpinBox>(*f1, "spin_delay")->sizeHint().width());
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->maximum(), 99999999);
    SaveScreenshot(named<QFrame>(*f1, "Panel2"), "delay-spin-box");
}

// The reminder comes 2,000 ms after start, not a coarse timer's 5% either way.
TEST_F(Editor, DonationTimerIsPreciseTwoSeconds) {
    EXPECT_EQ(named<QTimer>(*f1, "DonateTimer")->interval(), 2000);
    EXPECT_EQ(named<QTimer>(*f1, "DonateTimer")->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(named<QTimer>(*f1, "DonateTimer")->isSingleShot());
}

// ---- adding and following the selection -------------------------------------------------

TEST_F(Editor, AddOnAnEmptyBatchGivesTheDefaultRowWithItsNameSelectedForTyping) {
    // Ctrl+A, normally select-all in a line edit, adds a row here. The new row is Run, "New Item",
    // Normal, delay 0, and it is ticked and selected, with its name selected so typing replaces
    // it.
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_A,
                    Qt::ControlModifier); // Ctrl+A adds here
    ASSERT_EQ(f1->document().size(), 1u);
    EXPECT_EQ(shown(0), (Cells{"Run", "New Item", "", "", "Normal", "", "", "0", ""}));
    EXPECT_TRUE(ticked(0));
    EXPECT_EQ(f1->selectedRow(), 0);
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "New Item");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->selectedText(), "New Item");
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_filename")->hasFocus());
    EXPECT_TRUE(Config.Modified);
    EXPECT_TRUE(enabled("button_save"));
    // Typing replaces the selected "New Item" and writes through to the row at once.
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "/bin/true");
    EXPECT_EQ(shown(0)[1], "/bin/true");
    // Add does not clear the fields: pressing it again adds an equal row.
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(shown(1), shown(0));
}

TEST_F(Editor, AddTakesTheFieldsAsTheTemplate) {
    // No row is selected, so setting the fields changes nothing in the batch, and Add copies them.
    // Run mode index 1 sets the Max cell, index 2 the Min cell, and a checked Wait writes "X" in
    // the last cell.
    named<QComboBox>(*f1, "combo_runmode")->setCurrentIndex(1);
    named<QLineEdit>(*f1, "edit_filename")->setText("/usr/bin/xterm");
    named<QLineEdit>(*f1, "edit_workingdir")->setText("/tmp");
    named<QLineEdit>(*f1, "edit_parameter")->setText("-e top");
    named<QComboBox>(*f1, "combo_prio")->setCurrentIndex(2);
    named<QSpinBox>(*f1, "spin_delay")->setValue(1500);
    named<QCheckBox>(*f1, "checkbox_wait")->setChecked(true);
    trigger("button_add");
    EXPECT_EQ(shown(0),
              (Cells{"Run", "/usr/bin/xterm", "/tmp", "-e top", "High", "X", "", "1500", "X"}));
    named<QComboBox>(*f1, "combo_runmode")->setCurrentIndex(2);
    trigger("edit_add");
    EXPECT_EQ(shown(1)[5], "");
    EXPECT_EQ(shown(1)[6], "X");
}

// max and min are the two run-mode cells; before is the combo's index set before the row is shown,
// and shown is the index expected after.
struct RunModeCase {
    const char* name;
    std::string max, min;
    int before, shown;
};

class RunModeShown : public Editor, public ::testing::WithParamInterface<RunModeCase> {};

TEST_P(RunModeShown, FromTheMaxAndMinCells) {
    const RunModeCase& c = GetParam();
    load({row({"Run", "a", "", "", "Normal", c.max, c.min, "0", ""}), row({"Run", "b"})}, 1);
    // Set while row 1 is selected and before row 0 is shown, so the cases whose cells decide
    // nothing can show that the combo keeps this index.
    named<QComboBox>(*f1, "combo_runmode")->setCurrentIndex(c.before);
    f1->selectRow(0);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_runmode")->currentIndex(), c.shown);
    EXPECT_FALSE(Config.Modified); // showing a row changes nothing
}

// Max alone gives 1, and Min gives 2 even when Max is set too. Only an upper-case "X" counts; any
// other text leaves the combo as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, RunModeShown,
    ::testing::Values(RunModeCase{"bothEmpty", "", "", 2, 0}, RunModeCase{"max", "X", "", 0, 1},
                      RunModeCase{"min", "", "X", 0, 2}, RunModeCase{"both", "X", "X", 0, 2},
                      RunModeCase{"lowerCaseKeepsWhatWasShown", "x", "", 1, 1},
                      RunModeCase{"otherTextKeepsWhatWasShown", "yes", "no", 2, 2}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Editor, SelectingARowFillsEveryField) {
    // The delay cell "0500" shows as 500 in the spin box.
    load({row({"Run", "/usr/bin/env", "/srv", "-i", "High", "", "", "0500", "X"}),
          row({"Copy", "/a/*", "", "/b/", "Normal", "", "", "0", ""})});
    f1->selectRow(0);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentText(), "Run");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "/usr/bin/env");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_workingdir")->text(), "/srv");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_parameter")->text(), "-i");
    EXPECT_EQ(named<QComboBox>(*f1, "combo_prio")->currentText(), "High");
    EXPECT_EQ(named<QSpinBox>(*f1, "spin_delay")->value(), 500);
    EXPECT_TRUE(named<QCheckBox>(*f1, "checkbox_wait")->isChecked());
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_workingdir")->isEnabled());
    // Copy has no working dir or wait, so those fields are switched off, while its Parameter stays
    // on.
    f1->selectRow(1);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentText(), "Copy");
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_parameter")->text(), "/b/");
    EXPECT_FALSE(named<QLineEdit>(*f1, "edit_workingdir")->isEnabled());
    EXPECT_FALSE(named<QCheckBox>(*f1, "checkbox_wait")->isEnabled());
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_parameter")->isEnabled());
    EXPECT_FALSE(Config.Modified);
    // Without a selection the fields keep what they show: a template for Add.
    f1->selectRow(-1);
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "/a/*");
    named<QLineEdit>(*f1, "edit_filename")->setText("/c");
    // Typing into a field with no row selected changes no row.
    EXPECT_EQ(filenames(), (std::vector<std::string>{"/usr/bin/env", "/a/*"}));
}

TEST_F(Editor, CaptionsMatchIgnoringCaseAndUnknownOnesDisableTheFields) {
    // Captions match whatever their case, but the cells keep their own spelling. An unknown
    // command leaves the combo at -1 with only Filename and Delay enabled.
    load({row({"run", "prog", "/w", "p", "idle", "", "", "0", ""}),
          row({"Frobnicate", "x", "/dir", "param", "Normal", "", "", "7", "X"})});
    f1->selectRow(0);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentText(), "Run");
    EXPECT_EQ(named<QComboBox>(*f1, "combo_prio")->currentText(), "Idle");
    EXPECT_EQ(shown(0)[0], "run");
    EXPECT_EQ(shown(0)[4], "idle");
    f1->selectRow(1);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentIndex(), -1);
    for (QWidget* off : std::initializer_list<QWidget*>{
             named<QComboBox>(*f1, "combo_prio"), named<QComboBox>(*f1, "combo_runmode"),
             named<QCheckBox>(*f1, "checkbox_wait"), named<QLineEdit>(*f1, "edit_workingdir"),
             named<QLineEdit>(*f1, "edit_parameter")}) {
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    }
    EXPECT_TRUE(named<QLineEdit>(*f1, "edit_filename")->isEnabled());
    EXPECT_TRUE(named<QSpinBox>(*f1, "spin_delay")->isEnabled());
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_workingdir")->text(),
              "/dir"); // disabled, still showing the cells
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_parameter")->text(), "param");
    EXPECT_EQ(shown(1), (Cells{"Frobnicate", "x", "/dir", "param", "Normal", "", "", "7", "X"}));
    EXPECT_FALSE(Config.Modified);
}

// ---- command rules and edits ------------------------------------------------------------

TEST_F(Editor, SwitchingCommandsClearsTheFieldsTheyDoNotUse) {
    // Choosing Copy clears the Working dir and Wait cells, which Copy does not use, and keeps
    // Priority and Max; MakeDir then also clears Parameter.
    load({row({"Run", "/bin/ls", "/tmp", "-l", "High", "X", "", "0", "X"})}, 0);
    chooseCommand("C");
    EXPECT_EQ(shown(0), (Cells{"Copy", "/bin/ls", "", "-l", "High", "X", "", "0", ""}));
    EXPECT_TRUE(Config.Modified);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_prio")->currentText(),
              "Normal"); // the lists change, not the cells
    EXPECT_EQ(named<QComboBox>(*f1, "combo_runmode")->currentText(), "Normal");
    chooseCommand("M");
    EXPECT_EQ(shown(0), (Cells{"MakeDir", "/bin/ls", "", "", "High", "X", "", "0", ""}));
    EXPECT_FALSE(named<QLineEdit>(*f1, "edit_parameter")->isEnabled());
}

struct ProcessNameCase {
    const char* name;
    std::string filename; // "@" stands for the test's folder
    std::string kept;
};

class ProcessNames : public Editor, public ::testing::WithParamInterface<ProcessNameCase> {
  protected:
    TempDir dir;
    // Replaces only the first "@", which is all the table needs.
    std::string resolve(std::string text) const {
        if (const auto at = text.find('@'); at != std::string::npos) {
            text.replace(at, 1, dir.path());
        }
        return text;
    }
};

TEST_P(ProcessNames, KillAndEndProcessKeepOnlyTheNameOfAnExistingFolder) {
    const ProcessNameCase& c = GetParam();
    // The two letters choose Kill Process and the command starting with "E" through the combo's
    // keyboard search. Each pass reloads the row, so both start from the same filename.
    for (const char* command : {"K", "E"}) {
        load({row({"Run", resolve(c.filename), "", "", "Normal", "", "", "0", ""})}, 0);
        chooseCommand(command);
        EXPECT_EQ(shown(0)[1], resolve(c.kept)) << command;
        EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text().toStdString(), resolve(c.kept))
            << command;
    }
}

// Only the last part of the name is kept when its folder exists. "/sleep" lies in "/", which
// exists, so "sleep" remains, while a name under a missing folder stays whole.
INSTANTIATE_TEST_SUITE_P(Table, ProcessNames,
                         ::testing::Values(ProcessNameCase{"existingFolder", "@/editor", "editor"},
                                           ProcessNameCase{"missingFolder", "@/nothere/editor",
                                                           "@/nothere/editor"},
                                           ProcessNameCase{"bareName", "editor", "editor"},
                                           ProcessNameCase{"rootFolder", "/sleep", "sleep"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Editor, EachFieldWritesItsCellIntoTheSelectedRow) {
    // Keys go to the widgets directly, and the typed text is appended, so Filename "a" becomes
    // "abc".
    load({row({"Run", "a", "", "", "Normal", "", "", "0", ""}), row({"Run", "b"})}, 0);
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "bc");
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_workingdir"), "/w");
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_parameter"), "-x");
    // Down moves the priority from Normal to Idle, and End takes run mode to its last entry, which
    // sets the Min cell.
    QTest::keyClick(named<QComboBox>(*f1, "combo_prio"), Qt::Key_Down);
    QTest::keyClick(named<QComboBox>(*f1, "combo_runmode"), Qt::Key_End);
    named<QSpinBox>(*f1, "spin_delay")->selectAll();
    QTest::keyClicks(named<QSpinBox>(*f1, "spin_delay"), "250");
    // The click at (5, 8) lands on the box itself.
    QTest::mouseClick(named<QCheckBox>(*f1, "checkbox_wait"), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(shown(0), (Cells{"Run", "abc", "/w", "-x", "Idle", "", "X", "250", "X"}));
    EXPECT_EQ(shown(1)[1], "b");
    EXPECT_TRUE(Config.Modified);
    // Up from the last run mode gives the one before it, which moves the X from Min to Max.
    QTest::keyClick(named<QComboBox>(*f1, "combo_runmode"), Qt::Key_Up);
    EXPECT_EQ(shown(0)[5], "X");
    EXPECT_EQ(shown(0)[6], "");
}

TEST_F(Editor, TickingMarksTheBatchModifiedOnlyWithASelectedRow) {
    // With no row selected, a tick changes the row but not the modified flag; once any row is
    // selected, ticking even another row sets it.
    load({row({"Run", "a"}), row({"Run", "b"}, false)});
    tick(1, true);
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(Config.Modified);
    f1->selectRow(0);
    tick(1, false); // another row than the selected one
    EXPECT_TRUE(Config.Modified);
    EXPECT_TRUE(enabled("button_save"));
}

// ---- deleting and moving ------------------------------------------------------------------

TEST_F(Editor, DeleteAndDeleteAll) {
    load({row({"Run", "a"}), row({"Run", "b"})}, 0);
    trigger("edit_delete");
    EXPECT_EQ(filenames(), (std::vector<std::string>{"b"}));
    // The selection stays at index 0, now "b", and the fields show it.
    EXPECT_EQ(f1->selectedRow(), 0);
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "b");
    EXPECT_TRUE(Config.Modified);
    trigger("shortcut_delete");
    EXPECT_TRUE(f1->document().empty());
    EXPECT_FALSE(Config.Modified); // deleting the only row
    trigger("edit_delete");        // nothing selected: nothing happens

    load({row({"Run", "a"}), row({"Run", "b"})}, 1);
    Config.Modified = true;
    // Delete all empties the batch without touching the modified flag or the fields' text.
    trigger("edit_deleteall");
    EXPECT_TRUE(f1->document().empty());
    EXPECT_TRUE(Config.Modified); // left as it was
    EXPECT_EQ(named<QLineEdit>(*f1, "edit_filename")->text(), "b");
}

// selected is the row chosen before the action (-1 for none); order and selectedAfter are what
// must follow it.
struct MoveCase {
    const char* name;
    const char* action;
    int selected;
    std::vector<std::string> order;
    int selectedAfter;
};

class Moves : public Editor, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeepTheMovedItemSelected) {
    const MoveCase& c = GetParam();
    load({row({"Run", "a"}), row({"Run", "b"}), row({"Run", "c"})}, c.selected);
    trigger(c.action);
    EXPECT_EQ(filenames(), c.order);
    EXPECT_EQ(f1->selectedRow(), c.selectedAfter);
    // The batch counts as modified exactly when the order changed, so a move at either end, or
    // with nothing selected, leaves it unmodified.
    EXPECT_EQ(Config.Modified, c.order != (std::vector<std::string>{"a", "b", "c"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Moves,
    ::testing::Values(MoveCase{"upFromSecond", "shortcut_up", 1, {"b", "a", "c"}, 0},
                      MoveCase{"upFromFirst", "shortcut_up", 0, {"a", "b", "c"}, 0},
                      MoveCase{"downFromFirst", "shortcut_down", 0, {"b", "a", "c"}, 1},
                      MoveCase{"downFromLast", "shortcut_down", 2, {"a", "b", "c"}, 2},
                      MoveCase{"downWithoutSelection", "shortcut_down", -1, {"a", "b", "c"}, -1}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- item clipboard -----------------------------------------------------------------------

TEST_F(Editor, CopyAndPasteAboveTheSelectedRow) {
    // Row 0 is unticked, so the paste can show that a pasted row is ticked whatever the copy was.
    load({row({"Copy", "a", "", "to", "Normal", "", "", "0", ""}, false), row({"Run", "b"}),
          row({"Run", "c"})},
         0);
    EXPECT_FALSE(enabled("button_paste"));
    // Copy changes nothing in the batch and only turns Paste on.
    trigger("edit_copy");
    EXPECT_EQ(f1->document().size(), 3u);
    EXPECT_FALSE(Config.Modified);
    EXPECT_TRUE(enabled("button_paste"));
    f1->selectRow(1);
    // Paste inserts above the selected row.
    trigger("button_paste");
    EXPECT_EQ(filenames(), (std::vector<std::string>{"a", "a", "b", "c"}));
    EXPECT_TRUE(ticked(1)); // the pasted row is ticked, the copied one stays as it was
    EXPECT_FALSE(ticked(0));
    EXPECT_EQ(shown(1), (Cells{"Copy", "a", "", "to", "Normal", "", "", "0", ""}));
    EXPECT_EQ(f1->selectedRow(), 2); // the selection stays on "b"
    EXPECT_TRUE(Config.Modified);
    f1->selectRow(-1);
    trigger("shortcut_paste"); // no selection: appended, not selected
    EXPECT_EQ(filenames().back(), "a");
    EXPECT_EQ(f1->selectedRow(), -1);
}

TEST_F(Editor, CutOfTheOnlyRowThenPasteBringsItBack) {
    load({row({"DelTree", "/tmp/x"})}, 0);
    // Cutting the only row, like deleting it, leaves the batch unmodified, while the row is kept
    // for pasting.
    trigger("button_cut");
    EXPECT_TRUE(f1->document().empty());
    EXPECT_FALSE(Config.Modified);
    EXPECT_TRUE(Config.ItemCopied);
    trigger("edit_paste");
    // The pasted row keeps its cells as copied: its empty Priority stays empty instead of becoming
    // Normal.
    EXPECT_EQ(shown(0), (Cells{"DelTree", "/tmp/x", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(Config.Modified);
}

TEST_F(Editor, TheDeleteKeyCutsTheSelectedRow) {
    load({row({"Run", "a"}), row({"Run", "b"})}, 0);
    named<BatchListView>(*f1, "l1")->setFocus();
    // In the list, Delete cuts, so the row can be pasted back at the selected row's place.
    QTest::keyClick(named<BatchListView>(*f1, "l1"), Qt::Key_Delete);
    EXPECT_EQ(filenames(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(f1->selectedRow(), 0);
    trigger("edit_paste");
    EXPECT_EQ(filenames(), (std::vector<std::string>{"a", "b"}));
    f1->selectRow(-1);
    QTest::keyClick(named<BatchListView>(*f1, "l1"),
                    Qt::Key_Delete); // nothing selected: nothing cut
    EXPECT_EQ(f1->document().size(), 2u);
}

// ---- dragging and dropping ----------------------------------------------------------------

struct DragCase {
    const char* name;
    int dragged, onto; // -1: below the last row
    bool accepted;
    std::vector<std::string> order;
};

class RowDrags : public Editor, public ::testing::WithParamInterface<DragCase> {};

TEST_P(RowDrags, FollowTheAcceptanceRule) {
    const DragCase& c = GetParam();
    load({row({"Run", "a"}), row({"Run", "b"}), row({"Run", "c"})}, c.dragged);
    BatchListView* list = named<BatchListView>(*f1, "l1");
    // A target row is hit at the middle of its Filename cell; -1 means 30 px under the last row's
    // bottom, where no row is.
    const QPoint place =
        c.onto >= 0 ? list->visualRect(list->model()->index(c.onto, 1)).center()
                    : QPoint(20, list->visualRect(list->model()->index(2, 1)).bottom() + 30);
    // Only an accepted place is dropped on; a refused one must leave the order alone.
    EXPECT_EQ(list->acceptsRowAt(place), c.accepted);
    if (c.accepted) {
        list->rowDroppedAt(place);
    }
    EXPECT_EQ(filenames(), c.order);
    if (c.accepted) {
        // The only accepted cases drag row 0 or row 2, and the dragged item must stay selected.
        const std::string dragged = c.dragged == 0 ? "a" : "c";
        EXPECT_EQ(f1->document().at(static_cast<std::size_t>(f1->selectedRow())).Filename, dragged);
        EXPECT_TRUE(Config.Modified);
    }
}

// Dropping row 0 onto row 2 puts it in front of row 2. A drop onto the row itself or the one right
// below it, which would change nothing, is refused, as is a drop below the last row or one with no
// row selected.
INSTANTIATE_TEST_SUITE_P(
    Table, RowDrags,
    ::testing::Values(DragCase{"firstOntoThird", 0, 2, true, {"b", "a", "c"}},
                      DragCase{"thirdOntoFirst", 2, 0, true, {"c", "a", "b"}},
                      DragCase{"ontoItself", 1, 1, false, {"a", "b", "c"}},
                      DragCase{"ontoTheRowBelow", 0, 1, false, {"a", "b", "c"}},
                      DragCase{"belowTheLastRow", 0, -1, false, {"a", "b", "c"}},
                      DragCase{"withoutSelection", -1, 0, false, {"a", "b", "c"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Editor, DroppedFilesBecomeRunRowsInDropOrder) {
    load({row({"Run", "existing"})});
    // A local file becomes a Run row whose working dir is its folder, "/" for a file at the root.
    // A URL that is no local file keeps its full text with no working dir.
    dropUrls(named<BatchListView>(*f1, "l1")->viewport(),
             {QUrl::fromLocalFile("/opt/tools/a b.sh"), QUrl::fromLocalFile("/setup.bin"),
              QUrl("https://example.org/page")});
    ASSERT_EQ(f1->document().size(), 4u);
    EXPECT_EQ(shown(1),
              (Cells{"Run", "/opt/tools/a b.sh", "/opt/tools", "", "Normal", "", "", "0", ""}));
    EXPECT_EQ(shown(2), (Cells{"Run", "/setup.bin", "/", "", "Normal", "", "", "0", ""}));
    EXPECT_EQ(shown(3),
              (Cells{"Run", "https://example.org/page", "", "", "Normal", "", "", "0", ""}));
    EXPECT_TRUE(ticked(1) && ticked(2) && ticked(3));
    // The last dropped row is selected and the list takes the focus.
    EXPECT_EQ(f1->selectedRow(), 3);
    EXPECT_TRUE(named<BatchListView>(*f1, "l1")->hasFocus());
    EXPECT_TRUE(Config.Modified);
    // Anywhere on the window, not only on the list.
    dropUrls(f1.get(), {QUrl::fromLocalFile("/usr/bin/env")});
    EXPECT_EQ(shown(4)[2], "/usr/bin");
    EXPECT_EQ(f1->selectedRow(), 4);
}

// ---- rows without caption and cells -------------------------------------------------------

TEST_F(Editor, ARowWithNoCaptionAndNoCellsCanBeEditedMovedCutAndSaved) {
    TempDir dir;
    // row({}) has every cell empty, so no command matches and the combo shows nothing.
    load({row({}), row({"Run", "b"})}, 0);
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentIndex(), -1);
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "typed");
    trigger("shortcut_down");
    EXPECT_EQ(filenames(), (std::vector<std::string>{"b", "typed"}));
    f1->setCurrentFile(dir / "blank.tln");
    trigger("file_save");
    // A Run row and a row with no caption both write only their filename on an item's first line,
    // and each empty cell as an empty line.
    EXPECT_EQ(readFile(dir / "blank.tln"), "Tasklane 3.0\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                                           "typed\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    // The selection followed the moved row, so the cut removes "typed".
    trigger("edit_cut");
    EXPECT_EQ(filenames(), (std::vector<std::string>{"b"}));
}

// ---- saving and running -------------------------------------------------------------------

TEST_F(Editor, SaveWritesTheBatchAndAddsTheExtension) {
    TempDir dir;
    load({row({"Copy", "/a", "", "/b/", "Normal", "", "", "0", ""}, false)}, 0);
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "x");
    // A file name without an extension gets ".tln" added on save, and the caption shows the new
    // name.
    f1->setCurrentFile(dir / "nightly");
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(f1->CurrentFile(), dir / "nightly.tln");
    EXPECT_EQ(f1->windowTitle().toStdString(), "Tasklane - " + (dir / "nightly.tln"));
    // The row is unticked, so its first line starts with ";", and the "x" typed into Filename is
    // in the saved "/ax".
    EXPECT_EQ(readFile(dir / "nightly.tln"),
              "Tasklane 3.0\r\n;Copy /ax\r\n\r\n/b/\r\n0\r\n\r\n\r\n\r\nNormal\r\n");
    EXPECT_FALSE(Config.Modified);
    EXPECT_FALSE(enabled("button_save"));
    EXPECT_TRUE(boxes.boxes.empty());

    // A file in a folder that does not exist cannot be written: one error box appears, and the
    // batch stays modified.
    f1->setCurrentFile(dir / "missing/folder/x.tln");
    QTest::keyClicks(named<QLineEdit>(*f1, "edit_filename"), "y");
    trigger("file_save");
    EXPECT_EQ(boxes.boxes, (std::vector<RecordingMessages::Box>{
                               {"error", "Save Error - file in use, no write rights or invalid "
                                         "filename!"}}));
    EXPECT_TRUE(Config.Modified);
}

TEST_F(Editor, LoadingSelectsTheFirstRow) {
    TempDir dir;
    // Command words may hold a space, as "Kill Process" does, and the empty priority line is shown
    // as Normal after loading.
    writeFile(dir / "s.tln", "Tasklane 3.0\r\nKill Process top\r\n\r\n\r\n0\r\n\r\n\r\n\r\n\r\n");
    f1->setCurrentFile(dir / "s.tln");
    f1->LoadBatchFile();
    // Loading selects row 0 and focuses the list without marking the batch modified.
    EXPECT_EQ(f1->selectedRow(), 0);
    EXPECT_TRUE(named<BatchListView>(*f1, "l1")->hasFocus());
    EXPECT_EQ(named<QComboBox>(*f1, "combo_command")->currentText(), "Kill Process");
    EXPECT_EQ(shown(0)[4], "Normal");
    EXPECT_FALSE(Config.Modified);
}

TEST_F(Editor, ExecuteRunsTheRowsAsTheyStandAndOneRunAtATime) {
    TempDir dir;
    load({row({"MakeDir", dir / "first", "", "", "Normal", "", "", "0", ""}),
          row({"MakeDir", dir / "late", "", "", "Normal", "", "", "3000", ""})},
         0);
    Config.ShowProgress = false;
    Config.ShowMess = false;
    Config.Count = 7;
    // The timer has f1 as its context, so it cannot fire after the window is gone. It runs during
    // the first run's wait, presses Execute again and asks the run to stop.
    QTimer::singleShot(200, f1.get(), [&] {
        trigger("button_execute"); // a second run while the first waits: ignored
        StopRequested = true;
    });
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "first"));
    EXPECT_FALSE(std::filesystem::exists(dir / "late"));
    // Count goes up once, from 7 to 8, for the one run, and the two Show settings come back as
    // they were.
    EXPECT_EQ(Config.Count, 8); // one run
    EXPECT_FALSE(Config.ShowProgress);
    EXPECT_FALSE(Config.ShowMess);
    EXPECT_FALSE(f1->isRunning());
}

// Delete all is switched off during a run; a row cut from the list (the Delete key) still
// removes one under it, and the run stops there, counted like any stopped run.
TEST_F(Editor, ARowRemovedDuringARunEndsIt) {
    TempDir dir;
    // Row 0 waits 400 ms; the timer at 100 ms removes it during that wait, so neither folder is
    // made.
    load({row({"MakeDir", dir / "a", "", "", "Normal", "", "", "400", ""}),
          row({"MakeDir", dir / "b"})},
         0);
    Config.Count = 3;
    QTimer::singleShot(100, f1.get(), [&] {
        f1->selectRow(0);
        QTest::keyClick(named<BatchListView>(*f1, "l1"), Qt::Key_Delete);
    });
    trigger("file_execute");
    EXPECT_TRUE(entriesOf(dir.path()).empty());
    EXPECT_EQ(f1->document().size(), 1u);
    // Count rises by one, as for any run that stopped.
    EXPECT_EQ(Config.Count, 4);
}

struct StartCase {
    const char* name;
    Cells cells; // "@" stands for the test's folder
    std::vector<RecordingMessages::Box> boxes;
};

class StartItems : public Editor, public ::testing::WithParamInterface<StartCase> {};

// Every "@" in a cell stands for the test's folder; only the first in each cell is replaced.
TEST_P(StartItems, ReportFailuresInMessageBoxes) {
    TempDir dir;
    Cells cells = GetParam().cells;
    for (std::string& cell : cells) {
        if (const auto at = cell.find('@'); at != std::string::npos) {
            cell.replace(at, 1, dir.path());
        }
    }
    load({row(cells, false)}, 0); // the tick is not looked at
    // Ctrl+T starts the selected item though it is unticked. Each failure must come as the listed
    // error box, and a success or an unknown command as none.
    QTest::keyClick(named<QLineEdit>(*f1, "edit_filename"), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(boxes.boxes, GetParam().boxes);
    EXPECT_TRUE(Config.ShowProgress && Config.ShowMess); // put back afterwards
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartItems,
    ::testing::Values(StartCase{"renameMissing",
                                {"Rename", "@/none", "", "@/other"},
                                {{"error", "Rename Error - file not found or in use!"}}},
                      StartCase{"makeDirDone", {"MakeDir", "@/%yyyy%"}, {}},
                      StartCase{"makeDirUnder",
                                {"MakeDir", "/proc/none/x"},
                                {{"error", "MakeDir Error - directory probably already exists!"}}},
                      StartCase{"killNobody",
                                {"Kill Process", "no-such-program-here"},
                                {{"error", "Process not found or access denied!"}}},
                      StartCase{"unknownCommand", {"Frobnicate", "x"}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- placement -----------------------------------------------------------------------------

TEST(Placement, CentredOnTheWorkAreasRightAndBottom) {
    // Only the area's right and bottom count: (1024 - 640) / 2 = 192 and (738 - 450) / 2 = 144
    // whatever its left and top. A window larger than the area gets (600 - 641) / 2 = -20, the
    // half rounded toward zero.
    EXPECT_EQ(CenteredPlace(TRect{0, 0, 1024, 738}, QSize(640, 450)), QPoint(192, 144));
    EXPECT_EQ(CenteredPlace(TRect{100, 50, 1024, 738}, QSize(640, 450)), QPoint(192, 144));
    EXPECT_EQ(CenteredPlace(TRect{0, 0, 600, 400}, QSize(641, 451)), QPoint(-20, -25));
}

TEST(Placement, BoundsPulledBackOntoTheWorkArea) {
    const TRect area{0, 0, 1024, 738};
    // A left or top edge is pulled to 10, and a right or bottom edge back to the area's edge: 1024
    // - 640 = 384 and 738 - 450 = 288. A window wider and taller than the area ends flush with the
    // right and bottom, at 1024 - 1100 = -76 and 738 - 800 = -62, so those edges win.
    EXPECT_EQ(BoundedPlace(area, QRect(-20, 30, 640, 450)), QPoint(10, 30));
    EXPECT_EQ(BoundedPlace(area, QRect(500, 30, 640, 450)), QPoint(384, 30));
    EXPECT_EQ(BoundedPlace(area, QRect(30, 400, 640, 450)), QPoint(30, 288));
    EXPECT_EQ(BoundedPlace(area, QRect(30, -5, 640, 450)), QPoint(30, 10));
    EXPECT_EQ(BoundedPlace(area, QRect(-20, -20, 1100, 800)), QPoint(-76, -62));
}

TEST_F(Editor, PlacesItselfOnTheWorkArea) {
    // The frame's size, 640 by 450, is what CenterMainForm centres, giving the same 192, 144 as
    // CenteredPlace.
    f1->setFrameBounds(QRect(0, 0, 640, 450));
    f1->CenterMainForm(TRect{0, 0, 1024, 738});
    EXPECT_EQ(f1->pos(), QPoint(192, 144));
    f1->move(500, 30);
    // Pulled back as BoundedPlace does: a right edge at 1140 moves left to 384.
    f1->SetFormBounds(TRect{0, 0, 1024, 738});
    EXPECT_EQ(f1->pos(), QPoint(384, 30));
}

// ---- pictures for people to look at -------------------------------------------------------

TEST_F(Editor, Screenshots) {
    // Pictures only: one row per command word, then the field panel as each command shows it,
    // saved under its index and its word with spaces made underscores.
    f1->resize(677, 495);
    SaveScreenshot(f1.get(), "editor-empty");
    std::vector<TBatchItem> items;
    for (const CommandWord& command : CommandWords) {
        items.push_back(row({std::string(command.word), "/usr/share/doc/example-file",
                             "/usr/share/doc", "--flag value", "Normal", "", "", "500", "X"}));
    }
    load(items, 0);
    SaveScreenshot(f1.get(), "editor-batch");
    for (std::size_t i = 0; i < CommandWords.size(); ++i) {
        f1->selectRow(static_cast<int>(i));
        const QImage shot = SaveScreenshot(
            named<QFrame>(*f1, "Panel2"),
            "editor-fields-" + QString::number(i) + "-" +
                QString::fromLatin1(CommandWords[i].word.data(), CommandWords[i].word.size())
                    .replace(' ', '_'));
        // SaveScreenshot returns the picture it saved, as wide as the panel.
        EXPECT_EQ(shot.width(), named<QFrame>(*f1, "Panel2")->width());
    }
}

} // namespace
