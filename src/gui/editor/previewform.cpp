/*
 * Shows a preview of the batch in a dialog: a summary line above a read-only table with one row
 * per item that would run. Each item's row is followed by rows for its listed lines, then by a row
 * for the count of unlisted ones. showPreviews refills the label and table from scratch on each
 * call. Both the Copy action and the key filter send the selected rows to the clipboard as
 * tab-separated lines.
 */
#include "gui/editor/previewform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// For example, three previews with one failing give "3 items would run, 1 of them would fail.
// Nothing has been changed."; an empty list gets its own message instead.
QString summaryOf(const std::vector<ItemPreview>& previews) {
    if (previews.empty()) {
        return "No item is switched on: nothing would run.";
    }
    const auto failing = std::count_if(previews.begin(), previews.end(),
                                       [](const ItemPreview& preview) { return preview.fails; });
    // Exactly one item takes the singular wording.
    QString text = previews.size() == 1 ? QString("1 item would run")
                                        : QString("%1 items would run").arg(previews.size());
    if (failing > 0) {
        text += QString(", %1 of them would fail").arg(failing);
    }
    return text + ". Nothing has been changed.";
}

} // namespace

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent) {
    setObjectName("PreviewForm");
    setWindowTitle("Tasklane - Preview");
    resize(820, 440);

    label_summary = new QLabel(this);
    label_summary->setObjectName("label_summary");

    preview_table = new QTableWidget(0, ColumnCount, this);
    preview_table->setObjectName("preview_table");
    preview_table->setHorizontalHeaderLabels({"Item", "Command", "Target", "What would happen"});
    preview_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    preview_table->setWordWrap(false);
    preview_table->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels tall.
    preview_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The last column stretches to fill the width, while the first three keep the fixed widths set
    // below.
    preview_table->horizontalHeader()->setStretchLastSection(true);
    preview_table->setColumnWidth(ItemColumn, 44);
    preview_table->setColumnWidth(CommandColumn, 120);
    preview_table->setColumnWidth(TargetColumn, 220);

    auto* copy = new QAction("Copy", preview_table);
    copy->setObjectName("preview_copy");
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    preview_table->addAction(copy);
    // The table's context menu lists its actions, so a right-click offers Copy.
    preview_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copy, &QAction::triggered, this, &TPreviewForm::copySelection);
    // The view's own Ctrl+C copies only the current cell; the whole rows are meant.
    preview_table->installEventFilter(this);

    button_close = new QPushButton("Close", this);
    button_close->setObjectName("button_close");
    connect(button_close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_summary);
    layout->addWidget(preview_table);
    layout->addLayout(buttons);
}

// Appends one row with an item in every column; cells missing from the list come out empty through
// value(). Only the action column of a failing row is drawn red.
void TPreviewForm::addRow(const QStringList& cells, bool fails) {
    const int row = preview_table->rowCount();
    preview_table->insertRow(row);
    for (int column = 0; column < ColumnCount; ++column) {
        auto* cell = new QTableWidgetItem(cells.value(column));
        if (fails && column == ActionColumn) {
            cell->setForeground(QColor(170, 0, 0));
        }
        preview_table->setItem(row, column, cell);
    }
}

void TPreviewForm::showPreviews(const std::vector<ItemPreview>& previews) {
    label_summary->setText(summaryOf(previews));
    preview_table->setRowCount(0);
    for (const ItemPreview& preview : previews) {
        // Item numbers are one-based, so preview.row 0 shows as "1".
        addRow({QString::number(preview.row + 1), QString::fromStdString(preview.command),
                QString::fromStdString(preview.target), QString::fromStdString(preview.action)},
               preview.fails);
        for (const std::string& line : preview.lines) {
            // Continuation rows leave the first three columns empty and are never marked as
            // failing.
            addRow({{}, {}, {}, QString::fromStdString(line)}, false);
        }
        // The unlisted row is added only when the count is above zero.
        if (preview.unlisted > 0) {
            addRow({{}, {}, {}, QString::fromStdString(UnlistedLine(preview.unlisted))}, false);
        }
    }
}

// The rows are sorted so the copy follows table order rather than selection order. Each row's
// cells are joined by tabs and rows by newlines, with a trailing newline; no selection gives an
// empty string. item() is non-null here because addRow fills every column.
QString TPreviewForm::selectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : preview_table->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column) {
            cells.push_back(preview_table->item(row, column)->text());
        }
        lines.push_back(cells.join('\t'));
    }
    return lines.isEmpty() ? QString() : lines.join('\n') + '\n';
}

// Consumes a Copy key press on the table and copies whole rows instead; every other event goes on
// to QDialog.
bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPreviewForm::copySelection() {
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}
