#include "gui/editor/editpanel.h"

#include "common/data.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "gui/editor/batchmodel.h"
#include "gui/editor/batchundo.h"
#include "gui/editor/modifiedstate.h"
#include "gui/filedialogs.h"
#include "gui/program.h"
#include "gui/textbytes.h"
#include "gui/themeicons.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/processkill.h"
#include "script/commandtable.h"
#include "settings/config.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr int FieldHeight = 21;
constexpr int CheckBoxHeight = 17;
constexpr int MaximumDelay = 99999999;

enum RunModeIndex { NormalMode = 0, MaximizedMode = 1, MinimizedMode = 2 };

// The entry whose text equals `text`, ASCII letter case ignored; -1 when none does.
int entryIgnoringCase(const QComboBox* box, const std::string& text) {
    for (int i = 0; i < box->count(); ++i) {
        if (equalsIgnoreAsciiCase(textBytes(box->itemText(i)), text)) {
            return i;
        }
    }
    return -1;
}

// Sets the text only when it differs, so the cursor of a field being typed in stays put.
void showText(QLineEdit* field, const std::string& text) {
    const QString value = qtText(text);
    if (field->text() != value) {
        field->setText(value);
    }
}

// Run mode of the drop-down list as the Max and Min cells; false for no entry.
bool runModeCells(int index, std::string& max, std::string& min) {
    switch (index) {
    case NormalMode:
        max.clear();
        min.clear();
        return true;
    case MaximizedMode:
        max = "X";
        min.clear();
        return true;
    case MinimizedMode:
        max.clear();
        min = "X";
        return true;
    default:
        return false;
    }
}

// A label of the edit panel, and the x where the field to its right begins.
struct PanelLabel {
    const char* text;
    int x, y, fieldX;
};
const std::array<PanelLabel, 8> PanelLabels{{{"Command", 9, 12, 65},
                                             {"Priority", 9, 41, 65},
                                             {"Run Mode", 9, 71, 65},
                                             {"Filename", 181, 12, 240},
                                             {"Parameter", 181, 41, 240},
                                             {"Delay", 181, 72, 240},
                                             {"ms", 303, 72, 331},
                                             {"Working dir", 426, 72, 490}}};
constexpr int LabelGap = 3;
// The check box may grow to the label after it when its text needs the room.
constexpr int CheckBoxRoom = 426 - 331 - LabelGap;

// Whether the label texts and the check box fit their places, their widths given by `width` and
// the check box's by `waitWidth`, each allowed `slack` pixels more.
template <typename Width> bool panelTextsFit(Width width, double waitWidth, double slack) {
    return waitWidth <= CheckBoxRoom + slack &&
           std::all_of(PanelLabels.begin(), PanelLabels.end(), [&](const PanelLabel& l) {
               return l.x + width(QString::fromLatin1(l.text)) + LabelGap <= l.fieldX + slack;
           });
}

// The panel's places are fixed in pixels; the largest font of at most 11 pixels whose label
// texts and check box fit their places is used, so no text is cut with whatever font the
// desktop has.
// Text widths grow in proportion to the pixel size, so the measures of the font in use, which
// the window has already loaded, rule out the sizes that cannot fit; each size measured for
// certain is a font loaded, a cost the editor's start would otherwise pay up to three times
// for nothing. A pixel of slack keeps the estimate from ruling out a size that fits.
QFont panelFont(QFont font, QCheckBox* wait) {
    const QFontMetricsF inUse(font);
    const double inUsePixels = std::max(QFontInfo(font).pixelSize(), 1);
    const double waitFrame = wait->sizeHint().width() - inUse.horizontalAdvance(wait->text());
    for (int pixels = 11; pixels > 7; --pixels) {
        const double scale = pixels / inUsePixels;
        const auto scaledWidth = [&](const QString& text) {
            return inUse.horizontalAdvance(text) * scale;
        };
        const double scaledWait = waitFrame + scaledWidth(wait->text());
        if (pixels > 8 && !panelTextsFit(scaledWidth, scaledWait, 1.0 + pixels * 0.02)) {
            continue;
        }
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        wait->setFont(font);
        const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
        if (panelTextsFit(width, wait->sizeHint().width(), 0)) {
            break;
        }
    }
    return font;
}

// The delay field grows to show its largest value whole, as the style measures it in the field's
// font (frame, buttons and text); "ms" and the Wait check box move right with it, and where the
// check box, down to its caption's width, would then reach "Working dir", that label and its
// field move right too (the field keeps its right edge, see EditPanel's resize).
void widenDelayField(QSpinBox* spin, QLabel* ms, QCheckBox* wait, QLabel* workingDirLabel,
                     QWidget* workingDir) {
    const int waitEnd = wait->x() + CheckBoxRoom;
    const int grow = std::max(spin->sizeHint().width() - spin->width(), 0);
    spin->resize(spin->width() + grow, spin->height());
    ms->move(ms->x() + grow, ms->y());
    // The check box gives up room it does not need for its caption first.
    const int waitX = std::max(wait->x(), ms->x() + ms->width() + LabelGap);
    const int waitWidth =
        std::max(wait->sizeHint().width(), std::min(wait->width(), waitEnd - waitX));
    wait->setGeometry(waitX, wait->y(), waitWidth, wait->height());
    const int shift = std::max(waitX + waitWidth - waitEnd, 0);
    workingDirLabel->move(workingDirLabel->x() + shift, workingDirLabel->y());
    workingDir->move(workingDir->x() + shift, workingDir->y());
}

// The text itself when it names an existing folder.
std::optional<std::string> existingFolder(const std::string& text) {
    return !text.empty() && platform::isDirectory(text) ? std::optional(text) : std::nullopt;
}

// The folder part of the text when it names an existing folder.
std::optional<std::string> existingFolderPart(const std::string& text) {
    return existingFolder(platform::folderPart(text));
}

} // namespace

EditPanel::EditPanel(BatchDocument& document, BatchUndo& undo, ModifiedState& modified,
                     QWidget* parent)
    : QFrame(parent), document_(document), undo_(undo), modified_(modified) {
    setObjectName("Panel2");
    setFixedHeight(99);
    setFrameShape(QFrame::NoFrame);
    createFields();
    connectFields();
}

// A line above and below in the style's mid tone sets the panel off from the toolbar and the list.
// Drawn here rather than by a style sheet: a sheet would put every field of the panel under the
// sheet's style, whose polishing cost the editor's start about a tenth of its work.
void EditPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

QLineEdit* EditPanel::browseField(const char* name, const QIcon& browseIcon) {
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    QAction* browse = field->addAction(browseIcon, QLineEdit::TrailingPosition);
    browse->setObjectName(QString::fromLatin1(name) + "_browse");
    browse->setToolTip("Browse...");
    return field;
}

void EditPanel::createFields() {
    wait_ = new QCheckBox("Wait until end", this);
    wait_->setObjectName("checkbox_wait");
    // The panel's font size passes to every field made after it, whatever size the desktop gives
    // their kind of widget; set before they are made, no field has to take it in afterwards.
    setFont(panelFont(font(), wait_));
    wait_->setGeometry(331, 71, std::clamp(wait_->sizeHint().width(), 89, CheckBoxRoom),
                       CheckBoxHeight);
    QLabel* msLabel = nullptr;
    QLabel* workingDirLabel = nullptr;
    for (const PanelLabel& text : PanelLabels) {
        auto* label = new QLabel(QString::fromLatin1(text.text), this);
        label->move(text.x, text.y);
        label->adjustSize();
        if (text.fieldX == 331) {
            msLabel = label;
        } else if (text.fieldX == 490) {
            workingDirLabel = label;
        }
    }

    command_ = new QComboBox(this);
    command_->setObjectName("combo_command");
    for (const CommandWord& command : CommandWords) {
        command_->addItem(qtText(std::string(command.word)));
    }
    command_->setMaxVisibleItems(15);
    command_->setGeometry(65, 9, 107, FieldHeight);

    priority_ = new QComboBox(this);
    priority_->setObjectName("combo_prio");
    for (std::string_view priority : PriorityWords) {
        priority_->addItem(qtText(std::string(priority)));
    }
    priority_->setGeometry(65, 39, 107, FieldHeight);

    runMode_ = new QComboBox(this);
    runMode_->setObjectName("combo_runmode");
    runMode_->addItems({"Normal", "Maximized", "Minimized"});
    runMode_->setGeometry(65, 68, 107, FieldHeight);

    // One folder icon for the three buttons: the style looks it up in the icon theme's folders
    // each time it is asked, a cost the start of the editor should pay once at most.
    const QIcon browseIcon =
        StyleIcon(*style(), QStyle::SP_DirOpenIcon, {QStringLiteral("folder-open")});
    filename_ = browseField("edit_filename", browseIcon);
    filename_->setGeometry(240, 9, 383, FieldHeight);
    parameter_ = browseField("edit_parameter", browseIcon);
    parameter_->setGeometry(240, 39, 383, FieldHeight);

    delay_ = new QSpinBox(this);
    delay_->setObjectName("spin_delay");
    delay_->setRange(0, MaximumDelay);
    delay_->setSingleStep(500);
    delay_->setGeometry(240, 69, 58, FieldHeight);

    workingDir_ = browseField("edit_workingdir", browseIcon);
    workingDir_->setGeometry(490, 68, 133, FieldHeight);

    for (QWidget* field : findChildren<QWidget*>()) {
        // Files may be dropped anywhere on the window, the text fields included, and become rows.
        field->setAcceptDrops(false);
    }
    widenDelayField(delay_, msLabel, wait_, workingDirLabel, workingDir_);
    setTabOrder(command_, priority_);
    setTabOrder(priority_, runMode_);
    setTabOrder(runMode_, filename_);
    setTabOrder(filename_, parameter_);
    setTabOrder(parameter_, delay_);
    setTabOrder(delay_, wait_);
    setTabOrder(wait_, workingDir_);
}

void EditPanel::connectFields() {
    connect(filename_->findChild<QAction*>("edit_filename_browse"), &QAction::triggered, this,
            &EditPanel::browseFilename);
    connect(parameter_->findChild<QAction*>("edit_parameter_browse"), &QAction::triggered, this,
            &EditPanel::browseParameter);
    connect(workingDir_->findChild<QAction*>("edit_workingdir_browse"), &QAction::triggered, this,
            &EditPanel::browseWorkingDir);
    connect(command_, &QComboBox::activated, this, &EditPanel::commandChosen);
    connect(priority_, &QComboBox::activated, this,
            [this] { writeField(BatchField::Priority, priority_->currentText()); });
    connect(runMode_, &QComboBox::activated, this, &EditPanel::runModeChosen);
    connect(filename_, &QLineEdit::textChanged, this,
            [this] { typedInto(filename_, BatchField::Filename); });
    connect(parameter_, &QLineEdit::textChanged, this,
            [this] { typedInto(parameter_, BatchField::Parameter); });
    connect(workingDir_, &QLineEdit::textChanged, this,
            [this] { typedInto(workingDir_, BatchField::WorkingDir); });
    connect(delay_, &QSpinBox::textChanged, this,
            [this] { writeField(BatchField::Delay, delay_->cleanText(), Entry::Typed); });
    connect(wait_, &QCheckBox::toggled, this,
            [this] { writeField(BatchField::Wait, wait_->isChecked() ? "X" : ""); });
}

// ---- showing a row ------------------------------------------------------------------------

void EditPanel::showRow(int row) {
    const QScopedValueRollback filling(Program().config.Filling, true);
    const TBatchItem item = document_.at(static_cast<std::size_t>(row));
    command_->setCurrentIndex(entryIgnoringCase(command_, item.Command));
    commandChosen();
    showText(filename_, item.Filename);
    showText(workingDir_, item.WorkingDir);
    showText(parameter_, item.Parameter);
    priority_->setCurrentIndex(entryIgnoringCase(priority_, item.Priority));
    delay_->setValue(std::clamp(parseInt32(item.Delay).value_or(0), 0, MaximumDelay));
    if (item.Max.empty() && item.Min.empty()) {
        runMode_->setCurrentIndex(NormalMode);
    }
    if (isFlagSet(item.Max)) {
        runMode_->setCurrentIndex(MaximizedMode);
    }
    if (isFlagSet(item.Min)) {
        runMode_->setCurrentIndex(MinimizedMode);
    }
    wait_->setChecked(isFlagSet(item.Wait));
}

void EditPanel::clear() {
    command_->setCurrentIndex(static_cast<int>(CommandKind::Run));
    filename_->clear();
    workingDir_->clear();
    parameter_->clear();
    priority_->setCurrentIndex(0);
    delay_->setValue(0);
    runMode_->setCurrentIndex(NormalMode);
    wait_->setChecked(false);
    commandChosen();
}

TBatchItem EditPanel::templateItem() const {
    TBatchItem item;
    item.Command = textBytes(command_->currentText());
    item.Filename = filename_->text().isEmpty() ? "New Item" : textBytes(filename_->text());
    item.WorkingDir = textBytes(workingDir_->text());
    item.Parameter = textBytes(parameter_->text());
    item.Priority = textBytes(priority_->currentText());
    item.Delay = textBytes(delay_->cleanText());
    item.Wait = wait_->isChecked() ? "X" : "";
    item.Enabled = true;
    runModeCells(runMode_->currentIndex(), item.Max, item.Min);
    return item;
}

void EditPanel::fitToWindowWidth(int width) {
    filename_->resize(width - 267, FieldHeight);
    parameter_->resize(width - 267, FieldHeight);
    // Its right edge is the other fields' one; the delay field may have moved its left edge.
    workingDir_->resize(width - 27 - workingDir_->x(), FieldHeight);
}

void EditPanel::focusFilename() {
    filename_->selectAll();
    filename_->setFocus();
}

bool EditPanel::filenameEmpty() const {
    return filename_->text().isEmpty();
}

QList<QWidget*> EditPanel::typingFields() const {
    return {filename_, parameter_, workingDir_, delay_};
}

QWidget* EditPanel::lastField() const {
    return workingDir_;
}

// ---- writing edits into the row -----------------------------------------------------------

void EditPanel::writeField(BatchField field, const QString& text, Entry entry) {
    const int row = selectedRow ? selectedRow() : -1;
    if (Program().config.Filling || row < 0) {
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    const QString name = BatchModel::fieldTitle(field);
    const auto step = entry == Entry::Typed ? undo_.typing(name, at, field) : undo_.step(name);
    document_.setField(at, field, textBytes(text));
}

// A script keeps each field on one line, so pasted lines become one: each line end turns into a
// blank in the field itself, whose next change then writes the joined text into the row.
bool EditPanel::joinedPastedLines(QLineEdit* field) {
    const std::string text = textBytes(field->text());
    if (!hasLineEnd(text)) {
        return false;
    }
    const int cursor = field->cursorPosition();
    field->setText(qtText(blankLineEnds(text)));
    field->setCursorPosition(std::min(cursor, static_cast<int>(field->text().size())));
    return true;
}

void EditPanel::typedInto(QLineEdit* field, BatchField batchField) {
    if (!joinedPastedLines(field)) {
        writeField(batchField, field->text(), Entry::Typed);
    }
}

void EditPanel::runModeChosen() {
    const int row = selectedRow ? selectedRow() : -1;
    if (Program().config.Filling || row < 0) {
        return;
    }
    {
        const auto step = undo_.step("Run Mode");
        std::string max, min;
        if (runModeCells(runMode_->currentIndex(), max, min)) {
            document_.setField(static_cast<std::size_t>(row), BatchField::Max, max);
            document_.setField(static_cast<std::size_t>(row), BatchField::Min, min);
        }
    }
    // Chosen again, the same mode still counts as an edit.
    modified_.setByRule(true);
}

void EditPanel::commandChosen() {
    // The fields it clears and the command itself: one step.
    const auto step = undo_.step("Command");
    const CommandWord* command = commandAt(command_->currentIndex());
    // Without a command every field but Filename and Delay is off; the fields of one it has not
    // are also emptied.
    if (command != nullptr && !command->usesRunOptions()) {
        workingDir_->clear();
        wait_->setChecked(false);
        priority_->setCurrentIndex(0);
        runMode_->setCurrentIndex(NormalMode);
    }
    if (command != nullptr && command->browse == FilenameBrowse::ProcessName) {
        showText(filename_, ProcessFileName(textBytes(filename_->text())));
    }
    const bool runOptions = command != nullptr && command->usesRunOptions();
    for (QWidget* field : {static_cast<QWidget*>(priority_), static_cast<QWidget*>(runMode_),
                           static_cast<QWidget*>(wait_), static_cast<QWidget*>(workingDir_)}) {
        field->setEnabled(runOptions);
    }
    parameter_->setEnabled(command != nullptr && command->usesParameter());
    if (!parameter_->isEnabled()) {
        parameter_->clear();
    }
    if (!workingDir_->isEnabled()) {
        workingDir_->clear();
    }
    writeField(BatchField::Command, command_->currentText());
}

// ---- browse buttons: a choice is an ordinary edit of its field ------------------------------

void EditPanel::browseFilename() {
    const CommandWord* command = commandAt(command_->currentIndex());
    const FilenameBrowse browse = command != nullptr ? command->browse : FilenameBrowse::File;
    const std::string filename = textBytes(filename_->text());
    if (browse == FilenameBrowse::Folder) {
        const std::string start = existingFolder(filename).value_or(
            existingFolderPart(filename).value_or(Program().programDir));
        const QString folder = FileDialogs::folderName(
            window(), qtText(std::string(command->browseTitle)), qtText(start));
        if (!folder.isEmpty()) {
            filename_->setText(folder);
        }
        return;
    }
    const std::string start = existingFolderPart(filename).value_or(Program().programDir);
    if (command != nullptr && !command->usesRunOptions()) {
        workingDir_->clear(); // whatever the user then does
    }
    const QString chosen =
        FileDialogs::openFileName(window(), qtText(start), FileDialogs::ProgramFilter);
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = textBytes(chosen);
    if (browse == FilenameBrowse::ProcessName) {
        filename_->setText(qtText(platform::filePart(path)));
        return;
    }
    filename_->setText(chosen);
    if (browse == FilenameBrowse::Program) {
        workingDir_->setText(qtText(RemoveBackslash(platform::folderPart(path))));
    }
}

void EditPanel::browseParameter() {
    const std::string start =
        existingFolderPart(textBytes(parameter_->text())).value_or(Program().programDir);
    const QString chosen =
        FileDialogs::openFileName(window(), qtText(start), FileDialogs::ProgramFilter);
    if (!chosen.isEmpty()) {
        parameter_->setText(chosen);
    }
}

void EditPanel::browseWorkingDir() {
    const std::string start =
        existingFolder(textBytes(workingDir_->text()))
            .value_or(
                existingFolderPart(textBytes(filename_->text())).value_or(Program().programDir));
    const QString folder = FileDialogs::folderName(window(), "Select working dir", qtText(start));
    if (!folder.isEmpty()) {
        workingDir_->setText(folder);
    }
}
