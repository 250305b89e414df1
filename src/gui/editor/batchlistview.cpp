#include "gui/editor/batchlistview.h"

#include "gui/editor/batchmodel.h"

#include <QApplication>
#include <QCache>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStaticText>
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
        const bool selected = option.state & QStyle::State_Selected;
        // A switched-off row's text is greyed, so such rows are told at a glance.
        const bool greyed = !selected && !isTicked(index);
        if (index.column() == 0) {
            paintCommandCell(painter, option, index, greyed);
            return;
        }
        const QPalette::ColorGroup group = greyed ? QPalette::Disabled
                                           : option.state & QStyle::State_Active
                                               ? QPalette::Active
                                               : QPalette::Inactive;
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
        const QStaticText& laidOut = layoutOf(text, place.width(), option);
        // Centred as a single line of the font's height, as drawText with AlignVCenter would; the
        // text was elided to the cell's width, so it needs no clipping.
        const int top = place.top() + (place.height() - option.fontMetrics.height()) / 2;
        painter->drawStaticText(QPoint(place.left(), top), laidOut);
    }

  private:
    static constexpr int TextMargin = 3;
    // Cells of the rows on screen and some more.
    static constexpr int RememberedLayouts = 2048;

    // The text as shown in a cell this wide, laid out once: after a row is inserted, removed or
    // moved the rows below it are painted again with the texts they had, which then cost no
    // new layout (the larger part of painting the list).
    const QStaticText& layoutOf(const QString& text, int width,
                                const QStyleOptionViewItem& option) const {
        if (option.font != layoutFont_) {
            layouts_.clear();
            layoutFont_ = option.font;
        }
        const QFontMetrics& metrics = option.fontMetrics;
        const QString key = QString::number(width) + QLatin1Char('/') + text;
        if (const QStaticText* known = layouts_.object(key)) {
            return *known;
        }
        // Eliding measures the text; a short one that surely fits is shown as it is.
        const bool fits = text.size() * metrics.maxWidth() <= width;
        auto* laidOut =
            new QStaticText(fits ? text : metrics.elidedText(text, Qt::ElideRight, width));
        laidOut->setTextFormat(Qt::PlainText);
        layouts_.insert(key, laidOut);
        return *laidOut;
    }

    mutable QCache<QString, QStaticText> layouts_{RememberedLayouts};
    mutable QFont layoutFont_;

    static bool isTicked(const QModelIndex& index) {
        return index.siblingAtColumn(0).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
               Qt::Checked;
    }

    // The style's check box and text; the box gets a frame in the text's colour, since some
    // styles draw an empty box in about the grid's colour, which then looks like a blank cell.
    void paintCommandCell(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index, bool greyed) const {
        QStyleOptionViewItem cell = option;
        if (greyed) {
            cell.palette.setColor(QPalette::Text,
                                  option.palette.color(QPalette::Disabled, QPalette::Text));
        }
        QStyledItemDelegate::paint(painter, cell, index);
        initStyleOption(&cell, index);
        const QWidget* view = option.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, view);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Active, QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// The list's header. Its sections are never highlighted, so never drawn in bold, and it measures
// them in the font they are drawn in. The stock header measures every section in bold, for
// headers that highlight some, and would load a bold face of the list's font for that alone.
class ListHeader final : public QHeaderView {
  public:
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setHighlightSections(false);
    }

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        // A view losing its model measures its old sections once more, with no model to ask.
        if (const QAbstractItemModel* source = model()) {
            option.text = source->headerData(logicalIndex, orientation()).toString();
        }
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

} // namespace

BatchListView::BatchListView(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new ListHeader(this));
    setSortingEnabled(false);
    // Tab leaves the list for the edit fields, as in any report view, instead of walking cells.
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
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
    // Space ticks or unticks the selected row from whichever cell is current.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggleSelectedTick();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BatchListView::toggleSelectedTick() {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const QModelIndex box = rows.first().siblingAtColumn(0);
    const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

int BatchListView::checkedTextWidth(const QString& text) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = Qt::Checked;
    option.text = text;
    const int gridLine = showGrid() ? 1 : 0;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() +
           gridLine;
}
