#pragma once
#include "script/batchdocument.h"

#include <QAbstractTableModel>

#include <functional>

// The editor's list over the batch: one row per item, the command and the eight cells as
// columns, the tick as the check state of the first column. Every change, made here or by any
// other command on the document, reaches the view as a change of the rows it concerns.
class BatchModel final : public QAbstractTableModel, private BatchObserver {
    Q_OBJECT
  public:
    static constexpr const char* RowMimeType = "application/x-tasklane-row";

    explicit BatchModel(BatchDocument& document, QObject* parent = nullptr);
    ~BatchModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    BatchDocument& document() { return document_; }
    // A tick the user set in the list; unset, it goes straight into the document.
    std::function<void(int row, bool ticked)> tickRequested;
    // The column's header: the name the editor gives the field.
    static QString fieldTitle(BatchField field);

  private:
    void batchAboutToChange(const BatchChange& change) override;
    void batchChanged(const BatchChange& change) override;

    BatchDocument& document_;
};
