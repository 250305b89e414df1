#pragma once
#include "run/preview.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// The preview window: for each item that would run, a row with what it would do, then a row for
// each file, folder, process or argument word it would act on. Nothing in it can be edited; the
// selected rows copy as plain text, one line each, cells separated by tabs.
class TPreviewForm final : public QDialog {
    Q_OBJECT
  public:
    enum Column { ItemColumn, CommandColumn, TargetColumn, ActionColumn, ColumnCount };

    explicit TPreviewForm(QWidget* parent = nullptr);

    // Fills the table afresh.
    void showPreviews(const std::vector<ItemPreview>& previews);
    // The selected rows as the clipboard gets them.
    QString selectedText() const;

    QLabel* label_summary = nullptr;
    QTableWidget* preview_table = nullptr;
    QPushButton* button_close = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addRow(const QStringList& cells, bool fails);
    void copySelection();
};
