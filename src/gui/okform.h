#pragma once
#include "common/utilities.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

// Answers of isok.
inline constexpr std::uint8_t AskCancel = 0;
inline constexpr std::uint8_t AskYes = 1;
inline constexpr std::uint8_t AskNo = 2;

// Asks a Yes/No/Cancel question in the modal confirmation dialog and returns the answer;
// AskCancel when the dialog is closed or cannot be shown.
std::uint8_t isok(const std::string& question);
// Tests give the answer to the next question instead of a person; the dialog is then not shown.
void isokSetNextAnswer(std::uint8_t answer);

// Where the dialog's parts go for a label of the given place and size.
struct TOkFormLayout {
    int Width = 0;
    int TextTop = 0;
    int Left = 0;
    int ButtonYesLeft = 0;
    int ButtonNoLeft = 0;
    int ButtonCancelLeft = 0;
};
// The dialog's width for a label ending at `textRight`: 456 at least.
int OkFormWidth(int textRight);
// Width from the label's right edge (456 at least), label top by its height (one or two lines),
// kept inside the work area's right edge, buttons placed from the right edge.
TOkFormLayout LayOutOkForm(int textLeft, int textTop, int textWidth, int textHeight, int formLeft,
                           const TRect& workArea);

// The confirmation dialog behind isok: created on first use and kept.
class TOkForm final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int MinimumWidth = 456;
    static constexpr int FormHeight = 107;

    explicit TOkForm(QWidget* parent = nullptr);
    ~TOkForm() override;

    std::uint8_t Answer = AskCancel;

    QFrame* Panel1 = nullptr;
    QLabel* Text = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* ButtonYes = nullptr;
    QPushButton* ButtonNo = nullptr;
    QPushButton* ButtonCancel = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormShow();
    // True when the key was one of the dialog's own keys.
    bool FormKeyDown(const QKeyEvent* event);
    void ButtonYesClick();
    void ButtonNoClick();
    void ButtonCancelClick();
    void answer(std::uint8_t value);
    QPoint centredPosition(int width) const;
};

// The one confirmation dialog; null until the first question.
extern TOkForm* OkForm;
