/*
 * Presents a BatchDocument as a flat Qt table: one row per item, one column per field, and the
 * item's enabled flag as the check state of column 0. The model adds itself as an observer of the
 * document in the constructor and removes itself in the destructor. The document calls
 * batchAboutToChange before each change and batchChanged after it, and these calls become the
 * matching begin/end row calls or dataChanged. Ticks (setData) and one-row drags (moveRows) never
 * alter rows here; they go to the document, and the view hears of the result through those
 * observer calls.
 */
#include "gui/editor/batchmodel.h"

#include "gui/textbytes.h"

#include <QMimeData>

#include <array>

namespace {

// Column titles in column order, indexed by the BatchField value, so their order must follow that
// enum.
const std::array<const char*, BatchFieldCount> Headers{
    "Command", "Filename", "Working dir", "Parameter", "Priority", "Max", "Min", "Delay", "Wait"};

// Document positions become Qt rows by a plain cast, with no range check.
int qtRow(std::size_t row) {
    return static_cast<int>(row);
}

} // namespace

BatchModel::BatchModel(BatchDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    document_.addObserver(this);
}

BatchModel::~BatchModel() {
    document_.removeObserver(this);
}

int BatchModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent would be a cell, and cells have no child rows.
    return parent.isValid() ? 0 : static_cast<int>(document_.size());
}

int BatchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : BatchFieldCount;
}

QVariant BatchModel::data(const QModelIndex& index, int role) const {
    // checkIndex turns away indexes of other models or out of range, so at() below only sees rows
    // below size().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const TBatchItem& item = document_.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return qtText(fieldOf(item, static_cast<BatchField>(index.column())));
    }
    // Only column 0 answers the check role, so the other cells draw no box.
    if (role == Qt::CheckStateRole && index.column() == 0) {
        return item.Enabled ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

bool BatchModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != 0 ||
        role != Qt::CheckStateRole) {
        return false;
    }
    const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
    // When the hook is set, it alone decides what the tick does, and true is returned either way.
    if (tickRequested) {
        tickRequested(index.row(), ticked);
    } else {
        document_.setEnabled(static_cast<std::size_t>(index.row()), ticked);
    }
    return true;
}

QString BatchModel::fieldTitle(BatchField field) {
    return QString::fromLatin1(Headers[static_cast<std::size_t>(field)]);
}

QVariant BatchModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= BatchFieldCount) {
        return {};
    }
    return fieldTitle(static_cast<BatchField>(section));
}

Qt::ItemFlags BatchModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        // The invalid index is the empty space around the rows; a drop there must be accepted too.
        return Qt::ItemIsDropEnabled;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                           Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

bool BatchModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                          const QModelIndex& destinationParent, int destinationChild) {
    const int rows = rowCount();
    // Only one top-level row moves. A destination equal to the row, or to the row after it, would
    // leave it in place: with row 2, destination 2 or 3 changes nothing, while destination 0 puts
    // it first. beginMoveRows is not called here; the document's Moved notice does it.
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1 || sourceRow < 0 ||
        sourceRow >= rows || destinationChild < 0 || destinationChild > rows ||
        destinationChild == sourceRow || destinationChild == sourceRow + 1) {
        return false;
    }
    document_.move(static_cast<std::size_t>(sourceRow), static_cast<std::size_t>(destinationChild));
    return true;
}

QStringList BatchModel::mimeTypes() const {
    return {QString::fromLatin1(RowMimeType)};
}

QMimeData* BatchModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return nullptr;
    }
    auto* mime = new QMimeData;
    // Carries only the first index's row as decimal text, e.g. "4" for the fifth row.
    mime->setData(QString::fromLatin1(RowMimeType), QByteArray::number(indexes.first().row()));
    return mime;
}

Qt::DropActions BatchModel::supportedDragActions() const {
    return Qt::MoveAction;
}

void BatchModel::batchAboutToChange(const BatchChange& change) {
    switch (change.kind) {
    case BatchChange::Kind::Inserted:
        beginInsertRows({}, qtRow(change.row), qtRow(change.row));
        break;
    case BatchChange::Kind::Removed:
        beginRemoveRows({}, qtRow(change.row), qtRow(change.row));
        break;
    case BatchChange::Kind::Moved:
        // change.before is the row the item is placed in front of, counted before the move, as Qt
        // expects; moving row 4 in front of row 1 gives destination 1.
        beginMoveRows({}, qtRow(change.row), qtRow(change.row), {}, qtRow(change.before));
        break;
    case BatchChange::Kind::Replaced:
        // A replacement may change every row, so the view drops all it knows.
        beginResetModel();
        break;
    case BatchChange::Kind::FieldSet:
    // Neither changes the row count, so nothing need be announced beforehand.
    case BatchChange::Kind::TickSet:
        break;
    }
}

void BatchModel::batchChanged(const BatchChange& change) {
    switch (change.kind) {
    case BatchChange::Kind::Inserted:
        endInsertRows();
        break;
    case BatchChange::Kind::Removed:
        endRemoveRows();
        break;
    case BatchChange::Kind::Moved:
        endMoveRows();
        break;
    case BatchChange::Kind::Replaced:
        endResetModel();
        break;
    case BatchChange::Kind::FieldSet: {
        // One cell: the column number is the field's enum value.
        const QModelIndex cell = index(qtRow(change.row), static_cast<int>(change.field));
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        break;
    }
    case BatchChange::Kind::TickSet: {
        // The whole row: a switched-off row's text is shown greyed.
        emit dataChanged(index(qtRow(change.row), 0), index(qtRow(change.row), BatchFieldCount - 1),
                         {Qt::CheckStateRole});
        break;
    }
    }
}
