#pragma once
#include "script/batchdocument.h"

#include <QFrame>

#include <functional>

class BatchUndo;
class ModifiedState;
class QCheckBox;
class QComboBox;
class QIcon;
class QLabel;
class QLineEdit;
class QSpinBox;

// The edit fields above the list. They show the selected row, and each edit in them is written
// into that row as a step of the history; without a selected row they are the template for Add.
// The command chosen decides, by the command table, which fields are in use and what the
// Filename field's browse button opens.
class EditPanel final : public QFrame {
  public:
    EditPanel(BatchDocument& document, BatchUndo& undo, ModifiedState& modified, QWidget* parent);

    // The editor's selected row, -1 for none.
    std::function<int()> selectedRow;

    // Shows the row's cells; nothing is written back meanwhile.
    void showRow(int row);
    // "Run" and every field empty.
    void clear();
    // The item Add appends: the fields as they stand.
    TBatchItem templateItem() const;
    // Filename and Parameter grow with the window, as does Working dir.
    void fitToWindowWidth(int width);
    // Filename gets the keyboard, its text selected, so typing replaces it.
    void focusFilename();
    bool filenameEmpty() const;
    // The fields whose own keys must not hide the main menu's shortcuts.
    QList<QWidget*> typingFields() const;
    // The last field in the tab order.
    QWidget* lastField() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void createFields();
    QLineEdit* browseField(const char* name, const QIcon& browseIcon);
    void connectFields();

    // A field edit written into the selected row (nothing while filling or without a row).
    // Typing into a text field is one step of the history until another field or row is chosen.
    enum class Entry { Chosen, Typed };
    void writeField(BatchField field, const QString& text, Entry entry = Entry::Chosen);
    bool joinedPastedLines(QLineEdit* field);
    void typedInto(QLineEdit* field, BatchField batchField);
    void runModeChosen();
    void commandChosen();

    void browseFilename();
    void browseParameter();
    void browseWorkingDir();

    BatchDocument& document_;
    BatchUndo& undo_;
    ModifiedState& modified_;

    QComboBox* command_ = nullptr;
    QComboBox* priority_ = nullptr;
    QComboBox* runMode_ = nullptr;
    QLineEdit* filename_ = nullptr;
    QLineEdit* parameter_ = nullptr;
    QLineEdit* workingDir_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QCheckBox* wait_ = nullptr;
};
