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

// Paints the plain text cells directly: a long batch scrolls and changes row by row, and the
// general item painting (text layout for every cell) made each repaint of the list cost several
// times as much. The check box column keeps the style's own painting and click handling.
class TextCellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = index.data().toString();
        if (text.isEmpty()) {
            return;
        }
        const QRect place = option.rect.adjusted(TextMargin, 0, -TextMargin, 0);
        // Eliding measures the text; a short one that surely fits is drawn as it is.
        const bool fits = text.size() * option.fontMetrics.maxWidth() <= place.width();
        painter->drawText(
            place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fits ? text : option.fontMetrics.elidedText(text, Qt::ElideRight, place.width()));
    }

  private:
    static constexpr int TextMargin = 3;
};

} // namespace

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
    setItemDelegate(new TextCellDelegate(this));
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
