/*
 * Asks a Yes/No/Cancel question in one modal dialog, which is built on the first question and then
 * reused. isok fills the label, resets Answer, runs the dialog and reads Answer back. The buttons
 * and the shortcuts all end in answer(), which stores the choice and closes the dialog. Each
 * non-spontaneous show sizes the label and applies what LayOutOkForm works out from it. A test can
 * preset an answer, and then no dialog is shown.
 */
#include "gui/okform.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <optional>

// The destructor resets it when this dialog goes, so isok builds a new one next time.
TOkForm* OkForm = nullptr;

namespace {

constexpr int ButtonTop = 77;
constexpr int ButtonWidth = 140;
constexpr int ButtonHeight = 24;

QPushButton* dialogButton(QWidget* parent, const char* name, const char* caption, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
    return button;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A label at x 105 that is 400 wide ends at 505, giving 535; one 200 wide gives 335, which is
// raised to 456.
int OkFormWidth(int textRight) {
    return std::max(textRight + 30, TOkForm::MinimumWidth);
}

TOkFormLayout LayOutOkForm(int textLeft, int textTop, int textWidth, int textHeight, int formLeft,
                           const TRect& workArea) {
    TOkFormLayout layout;
    layout.Width = OkFormWidth(textLeft + textWidth);
    // Heights 1 to 18 count as one line and 19 to 30 as two; any other height, 0 included, keeps
    // the given top.
    if (textHeight >= 1 && textHeight <= 18) {
        layout.TextTop = 30; // one line
    } else if (textHeight >= 19 && textHeight <= 30) {
        layout.TextTop = 24; // two lines
    } else {
        layout.TextTop = textTop;
    }
    // Shifted left so it ends at the work area's Right: a 456-wide form at 1500 with Right 1920
    // would end at 1956, so it starts at 1464 instead.
    layout.Left =
        formLeft + layout.Width > workArea.Right ? workArea.Right - layout.Width : formLeft;
    // The buttons are 140 wide and 148 apart; at width 456 these offsets give 6, 154 and 302, the
    // places the constructor uses.
    layout.ButtonYesLeft = layout.Width - 450;
    layout.ButtonNoLeft = layout.Width - 302;
    layout.ButtonCancelLeft = layout.Width - 154;
    return layout;
}

namespace {
std::optional<std::uint8_t> nextAnswer;
}

void isokSetNextAnswer(std::uint8_t answer) {
    nextAnswer = answer;
}

std::uint8_t isok(const std::string& question) {
    // A preset answer is returned once and cleared, and no dialog is built or shown.
    if (nextAnswer) {
        const std::uint8_t given = *nextAnswer;
        nextAnswer.reset();
        return given;
    }
    std::uint8_t result = AskCancel;
    try {
        if (OkForm == nullptr) {
            OkForm = new TOkForm();
        }
        OkForm->Text->setText(QString::fromStdString(question));
        // Reset for each question, so a close without a button, by Escape or the close box,
        // answers Cancel.
        OkForm->Answer = AskCancel;
        OkForm->exec();
        result = OkForm->Answer;
    } catch (...) {
        delete OkForm; // the next question makes a new one
        OkForm = nullptr;
        result = AskCancel;
    }
    QCoreApplication::processEvents();
    return result;
}

TOkForm::TOkForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("OkForm");
    setWindowTitle("Tasklane confirmation dialog");
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setFixedSize(MinimumWidth, FormHeight);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel1->setGeometry(0, 0, MinimumWidth, 70);

    Text = new QLabel(Panel1);
    Text->setObjectName("Text");
    Text->setTextFormat(Qt::PlainText); // a file name is never markup
    Text->setWordWrap(false);
    Text->move(105, 30);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(44, 20, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    ButtonYes = dialogButton(this, "ButtonYes", "&Yes", 6);
    ButtonNo = dialogButton(this, "ButtonNo", "&No", 154);
    ButtonCancel = dialogButton(this, "ButtonCancel", "&Cancel", 302);
    // A plain Enter that reaches QDialog presses the default button, which is Yes.
    ButtonYes->setDefault(true);
    connect(ButtonYes, &QPushButton::clicked, this, &TOkForm::ButtonYesClick);
    connect(ButtonNo, &QPushButton::clicked, this, &TOkForm::ButtonNoClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TOkForm::ButtonCancelClick);
    // The dialog sees the keys before its buttons do.
    for (QPushButton* button : {ButtonYes, ButtonNo, ButtonCancel}) {
        button->installEventFilter(this);
    }
}

TOkForm::~TOkForm() {
    if (OkForm == this) {
        OkForm = nullptr;
    }
}

void TOkForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TOkForm::FormShow() {
    // The label is sized to the new question first, because the width, the label top and the
    // centre all follow from its size.
    Text->adjustSize();
    const QPoint centred = centredPosition(OkFormWidth(Text->x() + Text->width()));
    // The label's current y goes in as textTop, so a label whose height is in neither range stays
    // where the last show put it.
    const TOkFormLayout layout = LayOutOkForm(Text->x(), Text->y(), Text->width(), Text->height(),
                                              centred.x(), GetWorkArea());
    setFixedSize(layout.Width, FormHeight);
    Panel1->setGeometry(0, 0, layout.Width, Panel1->height());
    Text->move(Text->x(), layout.TextTop);
    move(layout.Left, centred.y());
    ButtonYes->move(layout.ButtonYesLeft, ButtonTop);
    ButtonNo->move(layout.ButtonNoLeft, ButtonTop);
    ButtonCancel->move(layout.ButtonCancelLeft, ButtonTop);
    ButtonYes->setFocus();
}

// Over the window that asks, or in the middle of the work area when none does.
QPoint TOkForm::centredPosition(int width) const {
    if (const QWidget* owner = parentWidget()) {
        // An owner framed at (100, 100) and 800 by 600 puts a 456-wide dialog at (272, 346).
        const QRect frame = owner->window()->frameGeometry();
        return {frame.x() + (frame.width() - width) / 2,
                frame.y() + (frame.height() - FormHeight) / 2};
    }
    const TRect area = GetWorkArea();
    return {area.Left + (area.Right - area.Left - width) / 2,
            area.Top + (area.Bottom - area.Top - FormHeight) / 2};
}

bool TOkForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TOkForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event)) {
        QDialog::keyPressEvent(event); // Enter = default button (Yes), Esc = Cancel
    }
}

bool TOkForm::FormKeyDown(const QKeyEvent* event) {
    // Only Ctrl, Alt and Shift count, so the keypad flag that comes with the keypad's Enter does
    // not stop Ctrl+Enter from matching.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (modifiers == Qt::ControlModifier && isEnterKey(event->key())) {
        ButtonYesClick();
        return true;
    }
    // The letters work with Alt alone; Alt+Shift+Y, for one, falls through to QDialog.
    if (modifiers != Qt::AltModifier) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Y:
        // click() emits clicked, so the key reaches the same slot as a mouse click.
        ButtonYes->click();
        return true;
    case Qt::Key_N:
        ButtonNo->click();
        return true;
    case Qt::Key_C:
        ButtonCancel->click();
        return true;
    default:
        return false;
    }
}

void TOkForm::ButtonYesClick() {
    answer(AskYes);
}

void TOkForm::ButtonNoClick() {
    answer(AskNo);
}

void TOkForm::ButtonCancelClick() {
    answer(AskCancel);
}

void TOkForm::answer(std::uint8_t value) {
    // Set before close() ends exec, because isok reads it right after.
    Answer = value;
    close();
}
