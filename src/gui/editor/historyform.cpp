/*
 * Fills the run history dialog from the history file. showHistory reads the whole file into text_,
 * indexes it into records and per-run parts, and lists one line per record in reverse order, so
 * row 0 is the newest run. Row r therefore stands for records[size-1-r] and parts[size-1-r]; the
 * colouring loop, chooseRun and chosenRunText all rely on that mapping. A run's part is parsed in
 * full only when its row becomes current, and that text is both what the lower pane shows and what
 * Copy puts on the clipboard.
 */
#include "gui/editor/historyform.h"

#include "platform/files.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The length is passed explicitly, so the whole byte string is converted, including any zero bytes
// inside it.
QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The list line of a run: what "--history" prints, without its number.
QString listLine(const HistoryRecord& record) {
    // An empty script name means the run was of a batch that had no file.
    const std::string script = record.script.empty() ? "(batch not saved)" : record.script;
    // Runs that did not succeed get a mark at the start of the line; the others get blanks in its
    // place.
    const QString mark = record.outcome == RunOutcome::Succeeded ? "    " : "✗  ";
    // Start time, outcome and script are separated by three blanks each.
    return mark + text(record.started + "   " + HistoryOutcomeText(record) + "   " + script);
}

} // namespace

THistoryForm::THistoryForm(QWidget* parent) : QDialog(parent) {
    setObjectName("HistoryForm");
    setWindowTitle("Tasklane - Run history");
    resize(760, 520);

    label_summary = new QLabel(this);
    label_summary->setObjectName("label_summary");
    label_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    history_list = new QListWidget(this);
    history_list->setObjectName("history_list");
    history_list->setUniformItemSizes(true); // a thousand runs are laid out at once
    connect(history_list, &QListWidget::currentRowChanged, this, &THistoryForm::showChosenRun);

    auto* copy = new QAction("Copy", history_list);
    copy->setObjectName("history_copy");
    copy->setShortcut(QKeySequence::Copy);
    // Widget scope: Ctrl+C copies the run only while the list has the keyboard, so copying a
    // selection out of the lower pane still works there.
    copy->setShortcutContext(Qt::WidgetShortcut);
    history_list->addAction(copy);
    // The list's right-click menu is made of the list's own actions, here just Copy.
    history_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &THistoryForm::copyChosenRun);

    history_lines = new QPlainTextEdit(this);
    history_lines->setObjectName("history_lines");
    history_lines->setReadOnly(true);
    history_lines->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(history_list);
    splitter->addWidget(history_lines);
    // Extra height is shared 2 to 3: with 500 spare pixels the list gets 200 and the run's text
    // 300.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    button_close = new QPushButton("Close", this);
    button_close->setObjectName("button_close");
    // close only hides the dialog; the same object is shown again next time.
    connect(button_close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_summary);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
}

void THistoryForm::showHistory(const std::string& path) {
    index_ = {}; // its views are into the text read before
    text_.clear();
    const bool unreadable = platform::isExistingFile(path) && platform::readWholeFile(path, text_);
    // With no file read, text_ is empty and the index has no records, which leads to the "No runs
    // recorded" summary.
    index_ = IndexHistory(text_);
    const std::vector<HistoryRecord>& records = index_.records;
    history_list->clear();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(records.size()));
    // Walked backwards so the first line added is the newest record.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        lines.append(listLine(*record));
    }
    history_list->addItems(lines);
    for (int row = 0; row < history_list->count(); ++row) {
        // Same mapping as the list: with 5 records, row 0 is records[4] and row 4 is records[0].
        if (records[records.size() - 1 - row].outcome != RunOutcome::Succeeded) {
            history_list->item(row)->setForeground(QColor(0xB0, 0x00, 0x20));
        }
    }
    if (unreadable) {
        label_summary->setText("The run history " + text(path) + " could not be read.");
    } else if (records.empty()) {
        label_summary->setText("No runs recorded in " + text(path) + ".");
    } else {
        const QString runs =
            records.size() == 1 ? QString("1 run") : QString("%1 runs").arg(records.size());
        label_summary->setText(runs + " recorded in " + text(path) + ", newest first.");
    }
    // currentRowChanged fires only when the row actually changes, so the lower pane is refreshed
    // explicitly below even when row 0 was already current.
    history_list->setCurrentRow(records.empty() ? -1 : 0);
    showChosenRun();
}

bool THistoryForm::chooseRun(const std::function<bool(const HistoryRecord&)>& isRun) {
    const std::vector<HistoryRecord>& records = index_.records;
    // number counts from the newest: number 1 is records.back() and row 0, number 2 is the record
    // before it and row 1.
    for (std::size_t number = 1; number <= records.size(); ++number) {
        if (isRun(records[records.size() - number])) {
            history_list->setCurrentRow(static_cast<int>(number) - 1);
            history_list->scrollToItem(history_list->currentItem());
            return true;
        }
    }
    return false;
}

QString THistoryForm::chosenRunText() const {
    const int row = history_list->currentRow();
    if (row < 0) {
        return {};
    }
    const std::size_t number = static_cast<std::size_t>(row) + 1;
    // A row beyond the indexed parts shows nothing rather than reading past them.
    if (number > index_.parts.size()) {
        return {};
    }
    // Only this run's part is parsed; its first record is the run, written out under the same
    // newest-first number as its row.
    const std::vector<HistoryRecord> whole =
        ParseHistory(index_.parts[index_.parts.size() - number]);
    return whole.empty() ? QString() : text(HistoryRecordText(whole.front(), number));
}

void THistoryForm::showChosenRun() {
    history_lines->setPlainText(chosenRunText());
}

void THistoryForm::copyChosenRun() {
    // An empty text leaves the clipboard as it was.
    if (const QString chosen = chosenRunText(); !chosen.isEmpty()) {
        QApplication::clipboard()->setText(chosen);
    }
}
