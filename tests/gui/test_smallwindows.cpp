// The about window, the splash window and the donation reminder, and when the reminder is due.
#include "gui/guitestenv.h"

#include "gui/editor/aboutform.h"
#include "gui/editor/donateform.h"
#include "gui/editor/splashform.h"
#include "gui/editor/weblinks.h"
#include "settings/config.h"
#include "settings/donation.h"
#include "settings/registry.h"
#include "support/scopedenv.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// ---- when the reminder is due ----

struct DueCase {
    const char* name;
    // Today is 64-bit and the install date 32-bit, so the extreme rows test the day difference
    // across both widths.
    std::int64_t today;
    std::int32_t installDate;
    std::int32_t shownCount;
    bool doNotBother;
    bool due;
};

void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class DonationRule : public ::testing::TestWithParam<DueCase> {};

// Rows expect due when today minus the install date exceeds 100 days per reminder already shown
// plus one, e.g. 45000 − 44899 = 101 > 100 with none shown, while 200 days after one reminder is
// not enough.
TEST_P(DonationRule, DueExactlyWhenTheDaysAreOver) {
    const DueCase& c = GetParam();
    TConfig config;
    config.InstallDate = c.installDate;
    config.DonationShownCount = c.shownCount;
    config.DonationDoNotBother = c.doNotBother;
    EXPECT_EQ(IsDonationDue(config, c.today), c.due);
}

// Against today 45000 this install date gives 2147528648 days, more than an int32 holds, and the
// table expects it due after no reminders.
constexpr std::int32_t MinDay = std::numeric_limits<std::int32_t>::min();
// The limit 100 × (2147483647 + 1) = 214748364800 days stays above 2147528648, so the
// HighestCountNeverReached row is not due.
constexpr std::int32_t MaxCount = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t MinToday = std::numeric_limits<std::int64_t>::min();
// MaxToday minus MinDay exceeds even int64, and the LastDayAfterEarliestInstall row still expects
// due; MinToday before the latest install date is negative and not due.
constexpr std::int64_t MaxToday = std::numeric_limits<std::int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Days, DonationRule,
    ::testing::Values(
        DueCase{"FirstRunToday", 45000, 45000, 0, false, false},
        DueCase{"Exactly100DaysIsNotEnough", 45000, 44900, 0, false, false},
        DueCase{"After101DaysDue", 45000, 44899, 0, false, true},
        DueCase{"OneReminderThen150DaysNotDue", 45000, 44850, 1, false, false},
        DueCase{"OneReminderThen200DaysNotDue", 45000, 44800, 1, false, false},
        DueCase{"OneReminderThen201DaysDue", 45000, 44799, 1, false, true},
        DueCase{"ThreeRemindersThen401DaysDue", 45000, 44599, 3, false, true},
        DueCase{"DoNotBotherAfter101Days", 45000, 44899, 0, true, false},
        DueCase{"DoNotBotherAfterYears", 45000, 100, 1, true, false},
        DueCase{"InstallDateAfterToday", 45000, 46000, 0, false, false},
        DueCase{"EarliestInstallDate", 45000, MinDay, 0, false, true},
        DueCase{"HighestCountNeverReached", 45000, MinDay, MaxCount, false, false},
        DueCase{"LastDayAfterEarliestInstall", MaxToday, MinDay, MaxCount, false, true},
        DueCase{"FirstDayBeforeLatestInstall", MinToday, 2147483647, 0, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- the windows ----

// The pages the windows asked for, in order, instead of a browser.
std::vector<std::string> openedPages;
void recordPage(const char* address) {
    // Installed as OpenWebPageHook, so a link or button records its address here instead of
    // starting a browser.
    openedPages.emplace_back(address);
}

class SmallWindows : public ::testing::Test {
  protected:
    // Each test starts with an empty page list and the hook in place; TearDown clears the hook so
    // later suites open no pages through it.
    void SetUp() override {
        openedPages.clear();
        OpenWebPageHook = &recordPage;
    }
    void TearDown() override { OpenWebPageHook = nullptr; }

    SharedState state;
};

// Shows the about window from Help > About and lets `act` work it once it is on screen.
void withAbout(QWidget* mainWindow, std::function<void(TAboutForm&)> act) {
    // Set up before help_aboutClick, whose modal loop blocks; after act, the window is closed if
    // act left it open, so the loop ends and help_aboutClick returns.
    WhenModalShown([act = std::move(act)](QWidget* modal) {
        auto* form = qobject_cast<TAboutForm*>(modal);
        ASSERT_NE(form, nullptr);
        act(*form);
        if (form->isVisible()) {
            form->close(); // never leave a modal window behind a failed check
        }
    });
    help_aboutClick(mainWindow);
}

using AboutWindow = SmallWindows;

TEST_F(AboutWindow, ShowsTheBuildAndTheCountAtItsPlaces) {
    // Drops any form left by an earlier test, so this one is built afresh with the count of 7.
    delete AboutForm;
    Config.Count = 7;
    QString caption, build, count, donate, donateTip, home;
    QSize size;
    QRect picture;
    QSize pictureSize;
    QPoint buildAt, countAt, donateAt, homeAt;
    bool underlined = false, navy = false, hand = false;
    // Everything is copied out inside the callback and checked only after the window has closed,
    // so a failed expectation cannot leave the modal loop running.
    withAbout(nullptr, [&](TAboutForm& form) {
        caption = form.windowTitle();
        size = form.size();
        picture = form.Image1->geometry();
        pictureSize = form.Image1->pixmap().size();
        build = form.Label4->text();
        count = form.Label6->text();
        donate = form.Label5->text();
        donateTip = form.Label5->toolTip();
        home = form.Label12->text();
        buildAt = form.Label4->pos();
        countAt = form.Label6->pos();
        donateAt = form.Label5->pos();
        homeAt = form.Label12->pos();
        // Both link labels must carry the same underline, navy (0, 0, 128) colour and pointing
        // hand.
        underlined = form.Label5->font().underline() && form.Label12->font().underline();
        navy = form.Label5->palette().color(QPalette::WindowText) == QColor(0, 0, 128) &&
               form.Label12->palette().color(QPalette::WindowText) == QColor(0, 0, 128);
        hand = form.Label5->cursor().shape() == Qt::PointingHandCursor &&
               form.Label12->cursor().shape() == Qt::PointingHandCursor;
        // Every text ends inside the window.
        for (const QLabel* label : {form.Label4, form.Label6, form.Label5, form.Label12}) {
            // 494 is the last pixel column of the 495-wide window, and a width below the size hint
            // would cut the text.
            EXPECT_LE(label->geometry().right(), 494) << label->objectName().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width())
                << label->objectName().toStdString();
        }
        SaveScreenshot(&form, "about");
    });
    EXPECT_EQ(caption, "Tasklane");
    EXPECT_EQ(size, QSize(495, 451));
    EXPECT_EQ(picture, QRect(0, 0, 495, 451));
    EXPECT_EQ(pictureSize, QSize(495, 451));
    EXPECT_EQ(build, "Build: 4.3.0.0");
    EXPECT_EQ(count, "Batchfiles launched so far: 7");
    EXPECT_EQ(donate, "Donate");
    EXPECT_EQ(donateTip, "https://tasklane.example.org/donate/usd");
    EXPECT_EQ(home, "https://tasklane.example.org/");
    // All four texts share x = 208, stacked at y 168, 194, 229 and 264.
    EXPECT_EQ(buildAt, QPoint(208, 168));
    EXPECT_EQ(countAt, QPoint(208, 194));
    EXPECT_EQ(donateAt, QPoint(208, 229));
    EXPECT_EQ(homeAt, QPoint(208, 264));
    EXPECT_TRUE(underlined);
    EXPECT_TRUE(navy);
    EXPECT_TRUE(hand);
}

// Closing through the Label7 area only hides the form; the second showing reuses that same object
// and rewrites Label6 with the new count.
TEST_F(AboutWindow, IsMadeOnceAndShowsFreshCountsEachTime) {
    delete AboutForm;
    ASSERT_EQ(AboutForm, nullptr);
    Config.Count = 41;
    TAboutForm* first = nullptr;
    QString count;
    withAbout(nullptr, [&](TAboutForm& form) {
        first = &form;
        count = form.Label6->text();
        QTest::mouseClick(form.Label7, Qt::LeftButton);
    });
    EXPECT_EQ(count, "Batchfiles launched so far: 41");
    ASSERT_NE(AboutForm, nullptr);
    EXPECT_EQ(AboutForm, first);
    EXPECT_FALSE(AboutForm->isVisible()); // closed means hidden, not gone

    Config.Count = 42; // a batch ran in between
    TAboutForm* second = nullptr;
    withAbout(nullptr, [&](TAboutForm& form) {
        second = &form;
        count = form.Label6->text();
        QTest::mouseClick(form.Label1, Qt::LeftButton);
    });
    EXPECT_EQ(second, first);
    EXPECT_EQ(count, "Batchfiles launched so far: 42");
    EXPECT_FALSE(AboutForm->isVisible());
}

// The nested help_aboutClick finds the form already shown, so it has to return without a second
// modal loop and leave that form as the active modal widget.
TEST_F(AboutWindow, AnotherClickWhileShownOnlyBringsItToTheFront) {
    TAboutForm* shown = nullptr;
    bool stillShown = false;
    bool sameWindow = false;
    withAbout(nullptr, [&](TAboutForm& form) {
        shown = &form;
        help_aboutClick(); // returns at once: no second modal loop
        stillShown = form.isVisible();
        sameWindow = AboutForm == &form && QApplication::activeModalWidget() == &form;
        form.close();
    });
    EXPECT_NE(shown, nullptr);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(sameWindow);
}

// Deleting the form sets AboutForm back to nullptr, so the next click builds a new form that shows
// the count of 3.
TEST_F(AboutWindow, DestroyedWindowIsForgottenAndMadeAgain) {
    withAbout(nullptr, [](TAboutForm& form) { form.close(); });
    ASSERT_NE(AboutForm, nullptr);
    delete AboutForm;
    EXPECT_EQ(AboutForm, nullptr);
    Config.Count = 3;
    QString count;
    withAbout(nullptr, [&](TAboutForm& form) { count = form.Label6->text(); });
    EXPECT_NE(AboutForm, nullptr);
    EXPECT_EQ(count, "Batchfiles launched so far: 3");
}

// Only left clicks on the two link labels record pages, in click order; the plain label and the
// right click add nothing and the window stays open.
TEST_F(AboutWindow, LinksOpenTheirPagesAndLeaveTheWindowOpen) {
    bool stillShown = false;
    withAbout(nullptr, [&](TAboutForm& form) {
        QTest::mouseClick(form.Label5, Qt::LeftButton);
        QTest::mouseClick(form.Label12, Qt::LeftButton);
        QTest::mouseClick(form.Label4, Qt::LeftButton);  // plain text: nothing happens
        QTest::mouseClick(form.Label5, Qt::RightButton); // only the left button follows links
        stillShown = form.isVisible();
    });
    EXPECT_TRUE(stillShown);
    EXPECT_THAT(openedPages, ElementsAre("https://tasklane.example.org/donate/usd",
                                         "https://tasklane.example.org/"));
}

TEST_F(AboutWindow, OpensCentredOnTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 800, 600);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Inside over inside: (100 + (800 - 495) / 2, 80 + (600 - 451) / 2), frame or not.
    QPoint place;
    withAbout(&mainWindow, [&](TAboutForm& form) { place = form.geometry().topLeft(); });
    // Integer halves: 100 + 305 / 2 = 252 and 80 + 149 / 2 = 74 + 80 = 154.
    EXPECT_EQ(place, QPoint(252, 154));
}

struct AreaCase {
    // The objectName of the label looked up with findChild.
    const char* name;
    QRect place;
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class AboutClickArea : public SmallWindows, public ::testing::WithParamInterface<AreaCase> {};

// Each area is an empty label over the picture that closes the window when clicked, hiding it for
// reuse and opening no page.
TEST_P(AboutClickArea, ClosesTheWindowWhichStaysForNextTime) {
    const AreaCase& c = GetParam();
    QRect place;
    QString text;
    withAbout(nullptr, [&](TAboutForm& form) {
        auto* area = form.findChild<QLabel*>(c.name);
        ASSERT_NE(area, nullptr);
        place = area->geometry();
        text = area->text();
        QTest::mouseClick(area, Qt::LeftButton);
    });
    EXPECT_EQ(place, c.place);
    EXPECT_THAT(text.toStdString(), IsEmpty());
    ASSERT_NE(AboutForm, nullptr);
    EXPECT_FALSE(AboutForm->isVisible());
    EXPECT_THAT(openedPages, IsEmpty());
}

// The small areas sit flush against the larger ones: Label2 ends at 288 + 11 = 299 and Label3 at
// 293 + 6 = 299, both where Label1 starts, and Label9 ends at 396 + 6 = 402, where Label7 starts.
INSTANTIATE_TEST_SUITE_P(Areas, AboutClickArea,
                         ::testing::Values(AreaCase{"Label1", QRect(299, 269, 109, 36)},
                                           AreaCase{"Label2", QRect(288, 269, 11, 13)},
                                           AreaCase{"Label3", QRect(293, 282, 6, 21)},
                                           AreaCase{"Label7", QRect(402, 389, 94, 36)},
                                           AreaCase{"Label9", QRect(396, 389, 6, 28)}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the splash window ----

TEST_F(SmallWindows, SplashIsItsPictureWithoutBorderOnTop) {
    TSplashForm splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_EQ(splash.windowTitle(), "Tasklane, loading ...");
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash.size(), QSize(500, 279));
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 500, 279));
    // Grey 192 is the background behind the picture; the corner checks below show the picture
    // covers all of it.
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_TRUE(splash.autoFillBackground());
    const QImage shot = SaveScreenshot(&splash, "splash");
    // The picture covers the grey everywhere, corners included.
    for (const QPoint corner : {QPoint(0, 0), QPoint(499, 0), QPoint(0, 278), QPoint(499, 278)}) {
        EXPECT_NE(shot.pixelColor(corner), QColor(192, 192, 192));
    }
}

TEST_F(SmallWindows, SplashReferenceIsClearedWhenItCloses) {
    // Deleting the splash must also reset the global SplashForm, so nothing is left pointing at a
    // destroyed window.
    SplashForm = new TSplashForm();
    delete SplashForm;
    EXPECT_EQ(SplashForm, nullptr);
}

// ---- the donation reminder ----

// Each test saves into its own program folder.
class DonationReminder : public SmallWindows {
  protected:
    // Points the program folder at the temporary folder, with a trailing slash, and the config
    // home beneath it before Reg_init, so each test writes Tasklane.ini there.
    void SetUp() override {
        SmallWindows::SetUp();
        savedProgramDir_ = ProgramDir;
        ProgramDir = dir.path() + "/";
        env.set("XDG_CONFIG_HOME", dir / "config");
        Reg_init();
    }
    // Undoes SetUp in reverse: the form and the place callback first, then the registry, the
    // program folder and the base hook.
    void TearDown() override {
        delete DonateForm;
        DonateEditorPlace = nullptr;
        Reg_Close();
        ProgramDir = savedProgramDir_;
        SmallWindows::TearDown();
    }
    std::string settingsText() const { return readFile(dir / "Tasklane.ini"); }

    TempDir dir;
    ScopedEnv env;

  private:
    std::string savedProgramDir_;
};

// The reminder is a parentless, non-modal, stay-on-top window centred on the primary screen, e.g.
// x = screen.x + (screen.width − 444) / 2.
TEST_F(DonationReminder, OpensBesideTheMainWindowWithEveryPartAtItsPlace) {
    ShowDonateForm();
    ASSERT_NE(DonateForm, nullptr);
    TDonateForm& form = *DonateForm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.windowTitle(), "Tasklane");
    EXPECT_EQ(form.size(), QSize(444, 224));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(form.pos(), QPoint(screen.x() + (screen.width() - 444) / 2,
                                 screen.y() + (screen.height() - 224) / 2));

    EXPECT_EQ(form.lb100days->text(), "You have been using Tasklane for more than 100 days!");
    EXPECT_EQ(form.lb100days->pos(), QPoint(19, 8));
    EXPECT_TRUE(form.lb100days->font().bold());
    EXPECT_EQ(form.lb100days->font().pixelSize(), 12);

    EXPECT_EQ(form.Image1->geometry(), QRect(17, 33, 65, 34));
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(65, 34));
    EXPECT_EQ(form.Image1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);

    EXPECT_EQ(form.lbConsider->geometry(), QRect(90, 34, 347, 36));
    EXPECT_TRUE(form.lbConsider->wordWrap());
    EXPECT_EQ(form.lbConsider->text(),
              "Please consider a donation through Quillpay to support Tasklane development. "
              "This way you help to improve it in the future!");
    // The wrapped text must fit in the 36-pixel height of the label.
    EXPECT_LE(form.lbConsider->heightForWidth(347), 36); // no line cut off

    EXPECT_EQ(form.btDonateGBP->geometry(), QRect(17, 82, 113, 27));
    EXPECT_EQ(form.btDonateUSD->geometry(), QRect(164, 82, 113, 27));
    EXPECT_EQ(form.btDonateEuro->geometry(), QRect(312, 82, 113, 27));
    EXPECT_EQ(form.btDonateGBP->text(), "Donate (GBP)");
    EXPECT_EQ(form.btDonateUSD->text(), "Donate (USD)");
    EXPECT_EQ(form.btDonateEuro->text(), "Donate (EURO)");

    EXPECT_EQ(form.rbReminder->pos(), QPoint(109, 130));
    EXPECT_EQ(form.JvRadioButton3->pos(), QPoint(109, 158));
    EXPECT_EQ(form.JvRadioButton2->pos(), QPoint(109, 187));
    EXPECT_EQ(form.rbReminder->text(), "Reminder me in another 100 days.");
    EXPECT_EQ(form.JvRadioButton3->text(), "I have already donated.");
    EXPECT_EQ(form.JvRadioButton2->text(), "Do not bother me with donation requests anymore.");
    EXPECT_TRUE(form.rbReminder->isChecked());
    EXPECT_FALSE(form.JvRadioButton3->isChecked());
    EXPECT_FALSE(form.JvRadioButton2->isChecked());

    // Nothing is cut at the window's edge.
    for (const QWidget* part : std::initializer_list<const QWidget*>{
             form.lb100days, form.rbReminder, form.JvRadioButton3, form.JvRadioButton2}) {
        EXPECT_LE(part->geometry().right(), 443) << part->objectName().toStdString();
        EXPECT_GE(part->width(), part->sizeHint().width()) << part->objectName().toStdString();
    }
    SaveScreenshot(&form, "donate");
}

TEST_F(DonationReminder, ButtonsAndLogoOpenTheirPagesAndKeepTheWindow) {
    ShowDonateForm();
    ASSERT_NE(DonateForm, nullptr);
    // A QPointer becomes null if the form is deleted, so isNull shows whether a click destroyed
    // it.
    QPointer<TDonateForm> form = DonateForm;
    QTest::mouseClick(form->btDonateGBP, Qt::LeftButton);
    QTest::mouseClick(form->btDonateUSD, Qt::LeftButton);
    QTest::mouseClick(form->btDonateEuro, Qt::LeftButton);
    // The logo opens the same USD page as the USD button.
    QTest::mouseClick(form->Image1, Qt::LeftButton);
    QTest::mouseClick(form->lbConsider, Qt::LeftButton); // plain text: nothing happens
    EXPECT_THAT(openedPages, ElementsAre("https://tasklane.example.org/donate/gbp",
                                         "https://tasklane.example.org/donate/usd",
                                         "https://tasklane.example.org/donate/eur",
                                         "https://tasklane.example.org/donate/usd"));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // Clicking does not count as a showing; the count rises only when the reminder is closed.
    EXPECT_EQ(Config.DonationShownCount, 0);
}

TEST_F(DonationReminder, AnotherCallWhileShownKeepsOneReminder) {
    ShowDonateForm();
    TDonateForm* first = DonateForm;
    ShowDonateForm();
    EXPECT_EQ(DonateForm, first);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Counting every top-level TDonateForm also catches a second, hidden instance.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](const QWidget* w) { return qobject_cast<const TDonateForm*>(w); }),
              1);
}

struct CloseCase {
    const char* name;
    const char* choice; // the radio button ticked before closing
    bool doNotBother;
    // The settings line expected for the choice.
    const char* storedFlag;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingTheReminder : public DonationReminder,
                           public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTheReminder, RecordsTheAnswerAndSavesAtOnce) {
    const CloseCase& c = GetParam();
    Config.InstallDate = 44000;
    Config.DonationShownCount = 2;
    Config.Count = 19;
    // Supplies the main window's place that gets saved with the settings when the reminder closes.
    DonateEditorPlace = [] {
        EditorPlace place;
        place.Left = 123;
        place.Top = 45;
        return place;
    };
    ShowDonateForm();
    ASSERT_NE(DonateForm, nullptr);
    QPointer<TDonateForm> form = DonateForm;
    // Move away from the ticked choice first, so the test's own click is what counts.
    QTest::mouseClick(form->JvRadioButton3, Qt::LeftButton);
    auto* choice = form->findChild<QRadioButton*>(c.choice);
    ASSERT_NE(choice, nullptr);
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_TRUE(choice->isChecked());
    EXPECT_THAT(settingsText(), IsEmpty()); // nothing written before the close

    EXPECT_TRUE(form->close());
    // Closing schedules the deletion; posting the DeferredDelete events runs it now, so the
    // QPointer and DonateForm are null before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(DonateForm, nullptr);

    EXPECT_EQ(Config.DonationDoNotBother, c.doNotBother);
    // The close counts one more showing, 2 to 3, whatever the choice.
    EXPECT_EQ(Config.DonationShownCount, 3);
    const std::string text = settingsText();
    EXPECT_THAT(text, HasSubstr("\r\nDonationShownCount=3\r\n"));
    // Only the reminder choice stores 0; having donated or declining stores 1.
    EXPECT_THAT(text, HasSubstr(std::string("\r\n") + c.storedFlag + "\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nInstallDate=44000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nCount=19\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nLeft=123\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nTop=45\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ClosingTheReminder,
    ::testing::Values(CloseCase{"RemindAgain", "rbReminder", false, "DonationDoNotBother=0"},
                      CloseCase{"AlreadyDonated", "JvRadioButton3", true, "DonationDoNotBother=1"},
                      CloseCase{"DoNotBother", "JvRadioButton2", true, "DonationDoNotBother=1"}),
    [](const auto& param) { return std::string(param.param.name); });

// With no place callback, the designed main-window values Left=10 and Width=640 are saved.
TEST_F(DonationReminder, WithoutThePlaceOfTheMainWindowTheDesignedPlaceIsSaved) {
    ShowDonateForm();
    ASSERT_NE(DonateForm, nullptr);
    DonateForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Config.DonationShownCount, 1);
    EXPECT_FALSE(Config.DonationDoNotBother);
    const std::string text = settingsText();
    EXPECT_THAT(text, HasSubstr("\r\nLeft=10\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nWidth=640\r\n"));
}

TEST_F(DonationReminder, AnsweredReminderIsNeverDueAgain) {
    Config.InstallDate = 40000;
    // 45000 − 40000 = 5000 days, far past 100, before the reminder is answered.
    ASSERT_TRUE(IsDonationDue(Config, 45000));
    ShowDonateForm();
    ASSERT_NE(DonateForm, nullptr);
    QTest::mouseClick(DonateForm->JvRadioButton3, Qt::LeftButton);
    DonateForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsDonationDue(Config, 45000));
    // After choosing "already donated", no later day makes it due again, even 450000.
    EXPECT_FALSE(IsDonationDue(Config, 450000));
}

} // namespace
