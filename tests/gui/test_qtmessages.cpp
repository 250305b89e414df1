// The fixed messages as message boxes.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "support/sharedstate.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds what was read off the message box while it was on screen, so the checks can run after its
// modal loop has ended and the box is gone.
struct Box {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    int width = 0;
};

// Shows what `show` shows, reads the box and presses its OK button.
Box showAndRead(const std::function<void()>& show) {
    Box box;
    // The callback is set up before show() runs, because show() blocks inside the box's modal loop
    // until OK is pressed from within that callback.
    WhenModalShown([&box](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        // If the modal window is not a message box, the assertion leaves the callback early, so
        // box keeps its defaults and the checks in the test fail as well.
        ASSERT_NE(message, nullptr);
        box = {message->windowTitle(), message->text(), message->icon(), message->textFormat(),
               message->width()};
        // Pressing OK ends the modal loop, which is what lets show() return and showAndRead hand
        // back the box.
        message->button(QMessageBox::Ok)->click();
    });
    show();
    return box;
}

struct MessageCase {
    const char* name;
    std::function<void()> show;
    QMessageBox::Icon icon;
    const char* text;
};

// Parameters hold a std::function, which gtest cannot print, so failures name the case by its name
// alone.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxes : public ::testing::TestWithParam<MessageCase> {
  protected:
    SharedState state;
};

TEST_P(MessageBoxes, BoxWithCaptionIconAndText) {
    // Fills the work list before each case; only InfoWorkList shows it, as each entry followed by
    // "\r\n", and "<1>" stays literal because the box must use plain text.
    WorkList->assign({"failed to copy: /tmp/a<1>", "copied: /tmp/b"});
    const Box box = showAndRead(GetParam().show);
    EXPECT_EQ(box.caption, "Tasklane");
    EXPECT_EQ(box.icon, GetParam().icon);
    EXPECT_EQ(box.text, GetParam().text);
    EXPECT_EQ(box.format, Qt::PlainText);
    // Room for the title beside the window manager's buttons, however short the text.
    EXPECT_GE(box.width, 260);
}

// Code 9 yields empty text but still a Critical icon, while showPlain gives text with no icon at
// all.
INSTANTIATE_TEST_SUITE_P(
    Codes, MessageBoxes,
    ::testing::Values(
        MessageCase{"Error1", [] { data_ShowError(1); }, QMessageBox::Critical,
                    "Load Error - file probably in use!"},
        MessageCase{"Error7", [] { data_ShowError(7); }, QMessageBox::Critical,
                    "Process not found or access denied!"},
        MessageCase{"ErrorOutOfRange", [] { data_ShowError(9); }, QMessageBox::Critical, ""},
        MessageCase{"InfoWorkList", [] { data_ShowInfo(0); }, QMessageBox::Information,
                    "failed to copy: /tmp/a<1>\r\ncopied: /tmp/b\r\n"},
        MessageCase{"Info1", [] { data_ShowInfo(1); }, QMessageBox::Information,
                    "Tln file type association has been created!"},
        MessageCase{"BatchfileNotFound", [] { Messages->showPlain("Batchfile not found!"); },
                    QMessageBox::NoIcon, "Batchfile not found!"},
        MessageCase{"CriticalError", [] { Messages->showPlain("Critical Error #1!"); },
                    QMessageBox::NoIcon, "Critical Error #1!"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
