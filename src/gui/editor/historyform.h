#pragma once
#include "run/runhistory.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The run history window: the recorded runs, newest first, those that did not end well marked;
// below, the chosen run whole (how it was started, its status lines, how it ended). Ctrl+C in
// the list copies the chosen run as that text.
class THistoryForm final : public QDialog {
    Q_OBJECT
  public:
    explicit THistoryForm(QWidget* parent = nullptr);

    // Reads the history file afresh and chooses the newest run.
    void showHistory(const std::string& path);
    // Chooses the newest run for which `isRun` is true; false, the choice unchanged, when there is
    // none.
    bool chooseRun(const std::function<bool(const HistoryRecord&)>& isRun);
    // The chosen run as the clipboard gets it; empty when none is chosen.
    QString chosenRunText() const;

    QLabel* label_summary = nullptr;
    QListWidget* history_list = nullptr;
    QPlainTextEdit* history_lines = nullptr;
    QPushButton* button_close = nullptr;

  private:
    void showChosenRun();
    void copyChosenRun();

    // The file as read, and its runs indexed in it: a run's status lines are read when it is
    // chosen.
    std::string text_;
    HistoryIndex index_;
};
