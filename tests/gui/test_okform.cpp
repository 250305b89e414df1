// The confirmation dialog: layout rule, keys, close box, reuse.
#include "gui/guitestenv.h"

#include "common/utilities.h"
#include "gui/okform.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the layout table: the label's left, width and height and the dialog's left go in, and
// the six fields from width on are the layout expected back.
struct LayoutCase {
    const char* name;
    int textLeft, textWidth, textHeight, formLeft;
    int width, textTop, left, yes, no, cancel;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class OkFormLayoutRule : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OkFormLayoutRule, PlacesThePartsFromTheLabel) {
    const LayoutCase& c = GetParam();
    const TRect workArea{0, 0, 1024, 768};
    // The label's top goes in as 37 in every case and the work area is 1024 × 768, so each row
    // varies only the label's size and the dialog's left.
    const TOkFormLayout layout =
        LayOutOkForm(c.textLeft, 37, c.textWidth, c.textHeight, c.formLeft, workArea);
    // The width is the label's right edge plus 30 but never under 456: 105 + 495 = 600 gives 630,
    // 105 + 320 + 30 = 455 stays 456 and 105 + 322 + 30 = 457 grows; the buttons keep to width −
    // 450, − 302 and − 154, so 630 puts them at 180, 328 and 476.
    EXPECT_EQ(layout.Width, c.width);
    // In these rows a label 1, 13 or 18 high sits at 30, one 19 or 30 high at 24, and a height of
    // 0 or 31 keeps the 37 passed in.
    EXPECT_EQ(layout.TextTop, c.textTop);
    // A dialog whose right edge would pass 1024 is moved back to 1024 − 456 = 568; one ending
    // exactly there stays.
    EXPECT_EQ(layout.Left, c.left);
    EXPECT_EQ(layout.ButtonYesLeft, c.yes);
    EXPECT_EQ(layout.ButtonNoLeft, c.no);
    EXPECT_EQ(layout.ButtonCancelLeft, c.cancel);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, OkFormLayoutRule,
    ::testing::Values(
        // A one-line question of 100 pixels: the designed dialog.
        LayoutCase{"ShortOneLine", 105, 100, 13, 200, 456, 30, 200, 6, 154, 302},
        // A label ending at 600 widens the dialog to 630.
        LayoutCase{"EndsAt600", 105, 495, 18, 200, 630, 30, 200, 180, 328, 476},
        LayoutCase{"JustBelowMinimum", 105, 320, 1, 0, 456, 30, 0, 6, 154, 302},
        LayoutCase{"JustAboveMinimum", 105, 322, 19, 0, 457, 24, 0, 7, 155, 303},
        LayoutCase{"TwoLines", 105, 100, 30, 0, 456, 24, 0, 6, 154, 302},
        LayoutCase{"ThreeLinesStayPut", 105, 100, 31, 0, 456, 37, 0, 6, 154, 302},
        LayoutCase{"NoHeightStaysPut", 105, 100, 0, 0, 456, 37, 0, 6, 154, 302},
        // Beyond the work area's right edge: pulled back inside.
        LayoutCase{"PastTheRightEdge", 105, 100, 13, 600, 456, 30, 568, 6, 154, 302},
        LayoutCase{"EndsOnTheRightEdge", 105, 100, 13, 568, 456, 30, 568, 6, 154, 302}),
    [](const auto& param) { return std::string(param.param.name); });

// Asks `question` and lets `act` answer the dialog once it is on screen.
std::uint8_t ask(const std::string& question, std::function<void(TOkForm&)> act) {
    // The hook gets the modal widget once it is shown; if it is not a TOkForm the ASSERT_NE fails
    // the test and returns from the lambda alone, so act is not run.
    WhenModalShown([act = std::move(act)](QWidget* modal) {
        auto* form = qobject_cast<TOkForm*>(modal);
        ASSERT_NE(form, nullptr);
        act(*form);
    });
    // The hook is registered before isok is called, and isok's return is the answer the tests
    // compare with AskYes, AskNo and AskCancel.
    return isok(question);
}

TEST(OkForm, ShortQuestionGivesTheDesignedDialog) {
    QRect yes, no, cancel;
    int width = 0;
    bool yesHasFocus = false;
    QString caption;
    // Everything is read inside the callback while the dialog is on screen; clicking No then
    // answers it and lets ask return.
    ask("Do you want to save changes?", [&](TOkForm& form) {
        width = form.width();
        yes = form.ButtonYes->geometry();
        no = form.ButtonNo->geometry();
        cancel = form.ButtonCancel->geometry();
        yesHasFocus = form.focusWidget() == form.ButtonYes;
        caption = form.windowTitle();
        SaveScreenshot(&form, "okform");
        form.ButtonNo->click();
    });
    EXPECT_EQ(caption, "Tasklane confirmation dialog");
    // 456 wide with 140-wide buttons at 6, 154 and 302, 148 pixels apart, is the ShortOneLine row
    // of the layout table.
    EXPECT_EQ(width, 456);
    EXPECT_EQ(yes, QRect(6, 77, 140, 24));
    EXPECT_EQ(no, QRect(154, 77, 140, 24));
    EXPECT_EQ(cancel, QRect(302, 77, 140, 24));
    EXPECT_TRUE(yesHasFocus);
}

TEST(OkForm, LongQuestionWidensTheDialogAndMovesTheButtons) {
    // Seventy wide letters make a label whose right edge plus 30 passes 456; the ASSERT_GT below
    // guards that, or the width checks would only see the minimum.
    const std::string question(70, 'W');
    int width = 0, textRight = 0, textTop = 0, left = 0, frame = 0;
    QRect yes, no, cancel;
    ask(question, [&](TOkForm& form) {
        width = form.width();
        textRight = form.Text->x() + form.Text->width();
        textTop = form.Text->y();
        left = form.x();
        frame = form.frameGeometry().width() - form.width();
        yes = form.ButtonYes->geometry();
        no = form.ButtonNo->geometry();
        cancel = form.ButtonCancel->geometry();
        SaveScreenshot(&form, "okform-long");
        form.ButtonCancel->click();
    });
    ASSERT_GT(textRight + 30, 456);
    EXPECT_EQ(width, textRight + 30);
    EXPECT_EQ(textTop, 30);
    // The same right-anchored offsets as in the layout table.
    EXPECT_EQ(yes.left(), width - 450);
    EXPECT_EQ(no.left(), width - 302);
    EXPECT_EQ(cancel.left(), width - 154);
    // Pulled inside the work area (the offscreen platform may shift a reused window by its
    // simulated frame).
    EXPECT_LE(left + width, GetWorkArea().Right + frame);
}

TEST(OkForm, TwoLineQuestionMovesTheLabelUp) {
    int textTop = 0, textHeight = 0;
    ask("The batch has changed.\nDo you want to save changes?", [&](TOkForm& form) {
        textTop = form.Text->y();
        textHeight = form.Text->height();
        form.ButtonYes->click();
    });
    // The asserts keep the label's height in the 19 to 30 band that the layout table puts at a top
    // of 24.
    ASSERT_GE(textHeight, 19);
    ASSERT_LE(textHeight, 30);
    EXPECT_EQ(textTop, 24);
}

TEST(OkForm, QuestionIsShownAsWrittenNotAsMarkup) {
    QString shown;
    ask("Save <b>report</b> & co?", [&](TOkForm& form) {
        shown = form.Text->text();
        // Plain text format keeps the tags from being read as rich text.
        EXPECT_EQ(form.Text->textFormat(), Qt::PlainText);
        form.ButtonYes->click();
    });
    EXPECT_EQ(shown, "Save <b>report</b> & co?");
}

// focus is the object name of the button found by findChild; answer is the value isok is expected
// to return.
struct KeyCase {
    const char* name;
    const char* focus; // the button that has the keyboard focus
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::uint8_t answer;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class OkFormKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(OkFormKeys, Answer) {
    const KeyCase& c = GetParam();
    const std::uint8_t answer = ask("Do you want to save changes?", [&](TOkForm& form) {
        auto* focus = form.findChild<QPushButton*>(c.focus);
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        // The key is sent to the focused button itself, so each case shows what that key answers
        // from that button.
        QTest::keyClick(focus, c.key, c.modifiers);
    });
    EXPECT_EQ(answer, c.answer);
    // After answering, the dialog is hidden but OkForm still points at it.
    ASSERT_NE(OkForm, nullptr);
    EXPECT_FALSE(OkForm->isVisible());
}

// Return on Yes answers Yes, and Ctrl+Return or Ctrl with keypad Enter answers Yes from No or
// Cancel too; Escape cancels; Alt+Y, Alt+N and Alt+C pick their answers from a button other than
// the one named.
INSTANTIATE_TEST_SUITE_P(
    Keys, OkFormKeys,
    ::testing::Values(KeyCase{"Enter", "ButtonYes", Qt::Key_Return, Qt::NoModifier, AskYes},
                      KeyCase{"CtrlEnterOnNo", "ButtonNo", Qt::Key_Return, Qt::ControlModifier,
                              AskYes},
                      KeyCase{"CtrlKeypadEnterOnCancel", "ButtonCancel", Qt::Key_Enter,
                              Qt::ControlModifier | Qt::KeypadModifier, AskYes},
                      KeyCase{"Escape", "ButtonYes", Qt::Key_Escape, Qt::NoModifier, AskCancel},
                      KeyCase{"AltY", "ButtonNo", Qt::Key_Y, Qt::AltModifier, AskYes},
                      KeyCase{"AltN", "ButtonYes", Qt::Key_N, Qt::AltModifier, AskNo},
                      KeyCase{"AltC", "ButtonYes", Qt::Key_C, Qt::AltModifier, AskCancel}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OkForm, CloseBoxAnswersCancelAndTheDialogIsReused) {
    ask("first", [](TOkForm& form) { form.ButtonYes->click(); });
    // Kept so the second ask can be checked to reuse the same object.
    TOkForm* first = OkForm;
    ASSERT_NE(first, nullptr);
    // form.close() acts as the close box and gives AskCancel.
    const std::uint8_t answer = ask("second", [](TOkForm& form) { form.close(); });
    EXPECT_EQ(answer, AskCancel);
    EXPECT_EQ(OkForm, first);
}

TEST(OkForm, ANewDialogIsMadeAfterTheOldOneWasDestroyed) {
    ask("first", [](TOkForm& form) { form.ButtonYes->click(); });
    // Deleting the dialog resets OkForm to null, and the next ask builds a fresh one.
    delete OkForm;
    EXPECT_EQ(OkForm, nullptr);
    EXPECT_EQ(ask("again", [](TOkForm& form) { form.ButtonNo->click(); }), AskNo);
    EXPECT_NE(OkForm, nullptr);
}

} // namespace
