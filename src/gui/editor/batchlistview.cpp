#include "gui/editor/batchlistview.h"

#include "gui/editor/batchmodel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Grid lines between the cells, as a report view shows them.
class GridDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        const QRect cell = option.rect;
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }
};

} // namespace

BatchListView::BatchListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setItemDelegate(new GridDelegate(this));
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
    QTreeView::keyPressEvent(event);
}
