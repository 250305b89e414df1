#include "gui/editor/batchlistview.h"

#include "gui/editor/batchmodel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

BatchListView::BatchListView(QWidget* parent) : QTableView(parent) {
    setSortingEnabled(false);
    // Tab leaves the list for the edit fields, as in any report view, instead of walking cells.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
}

// The dragged row is the selected one; nothing is removed when the drag ends, since the drop
// handler moves the row itself.
void BatchListView::startDrag(Qt::DropActions) {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(rows));
    drag->exec(Qt::MoveAction);
}

bool BatchListView::isOwnRow(const QDropEvent* event) const {
    return event->source() == this &&
           event->mimeData()->hasFormat(QString::fromLatin1(BatchModel::RowMimeType));
}

bool BatchListView::accepts(const QDropEvent* event) const {
    if (isOwnRow(event)) {
        return acceptsRowAt && acceptsRowAt(event->position().toPoint());
    }
    return event->mimeData()->hasUrls();
}

void BatchListView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is always allowed for our kinds of data: whether a row may be dropped depends on
    // the row under the pointer, which dragMoveEvent decides.
    if (isOwnRow(event) || event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void BatchListView::dragMoveEvent(QDragMoveEvent* event) {
    if (accepts(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void BatchListView::dropEvent(QDropEvent* event) {
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (isOwnRow(event)) {
        if (rowDroppedAt) {
            rowDroppedAt(event->position().toPoint());
        }
    } else if (urlsDropped) {
        urlsDropped(event->mimeData()->urls());
    }
}

void BatchListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deletePressed();
        return;
    }
    QTableView::keyPressEvent(event);
}
