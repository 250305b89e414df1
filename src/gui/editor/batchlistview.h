#pragma once
#include <QList>
#include <QTableView>
#include <QUrl>

#include <functional>

// The editor's list: a report view of the batch with a check box per row, grid lines, whole-row
// single selection and no sorting. A table view rather than a tree: inserting or removing one row
// of a long batch then costs no relayout of every row. Rows are dragged inside the list with a
// private MIME type; files and addresses dropped from other programs are handed on as URLs. The
// main window decides what a drop means through the hooks below.
class BatchListView final : public QTableView {
    Q_OBJECT
  public:
    explicit BatchListView(QWidget* parent = nullptr);

    // May the dragged row be dropped at this place of the viewport?
    std::function<bool(const QPoint&)> acceptsRowAt;
    std::function<void(const QPoint&)> rowDroppedAt;
    std::function<void(const QList<QUrl>&)> urlsDropped;

    // The width a first-column cell needs to show this text whole beside its check box.
    int checkedTextWidth(const QString& text) const;

  signals:
    void deletePressed();

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool isOwnRow(const QDropEvent* event) const;
    bool accepts(const QDropEvent* event) const;
    void toggleSelectedTick();
};
