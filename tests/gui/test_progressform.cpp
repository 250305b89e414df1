// The progress window on the offscreen platform: memo, gauge, placement, dragging, and the
// runner driving the real window.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "common/utilities.h"
#include "gui/decorations.h"
#include "gui/pmgauge.h"
#include "gui/progressform.h"
#include "gui/qtwindowsystem.h"
#include "run/progress.h"
#include "run/runner.h"
#include "script/batchdocument.h"
#include "script/scriptfile.h"
#include "settings/config.h"
#include "support/batchitems.h"
#include "support/sharedstate.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The gauge's bar colour, checked against foreColor and against pixels in grabbed images.
const QColor BarColour(39, 109, 148);

class ProgressFormTest : public ::testing::Test {
  protected:
    // The window alone needs no shared objects; the runner's tests ask for them.
    explicit ProgressFormTest(SharedState::Objects objects = SharedState::Objects::Absent)
        : state_(objects) {}
    // The progress window is created once and shared by every test, so each test starts with it
    // hidden and TearDown hides it again.
    void SetUp() override {
        ASSERT_TRUE(progress().create());
        form()->hide();
    }
    void TearDown() override { form()->hide(); }
    static QtProgress& progress() { return Windows().progressWindow(); }
    static TProgressForm* form() { return progress().form(); }
    // Finds a child of the form by object name; the centred place below is (800 − 524) / 2 = 138
    // across and (800 − 210) / 2 = 295 down.
    static QWidget* child(const char* name) { return form()->findChild<QWidget*>(name); }
    // The 524 × 210 window in the middle of the test screen's 800 × 800 work area.
    static QPoint centredPlace() { return {138, 295}; }

  private:
    SharedState state_;
};

// Converts the global point to the target's local coordinates and delivers the event at once with
// sendEvent; held is the button state after the event, so a press holds the button and a release
// holds none.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons held) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses the left button on `handle`, moves by `delta` and releases.
void drag(QWidget* handle, QPoint delta) {
    // The press lands 5 pixels inside the handle's corner; the move carries no button of its own
    // but keeps the left one held, as during a drag.
    const QPoint start = handle->mapToGlobal(QPoint(5, 5));
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + delta, Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, start + delta, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ProgressFormTest, IsAFramelessToolWindowOnTopWithoutOwner) {
    const Qt::WindowFlags flags = form()->windowFlags();
    // The mask keeps only the window type, so the hint flags don't disturb the comparison.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form()->parentWidget(), nullptr);
    EXPECT_EQ(form()->width(), 524);
    EXPECT_EQ(form()->Gauge1->foreColor(), BarColour);
}

TEST_F(ProgressFormTest, CreatedOnceAndHiddenWhenClosed) {
    TProgressForm* first = form();
    progress().show();
    progress().close();
    EXPECT_FALSE(form()->isVisible());
    // create() after a close gives back the same form rather than a new one.
    ASSERT_TRUE(progress().create());
    EXPECT_EQ(form(), first);
}

TEST_F(ProgressFormTest, StatusLinesKeepTheLast641) {
    progress().show();
    for (int i = 0; i < 700; ++i) {
        AddStatus("line " + std::to_string(i));
    }
    const QStringList lines = form()->memoLines();
    ASSERT_EQ(form()->memoLineCount(), 641);
    ASSERT_EQ(lines.size(), 641);
    EXPECT_EQ(lines.front(), "line 59");
    EXPECT_EQ(lines.back(), "line 699");
}

TEST_F(ProgressFormTest, CopyEngineLinesHaveNoLimitAndAStatusLineDropsOnlyOne) {
    progress().show();
    for (int i = 0; i < 700; ++i) {
        progress().addMemoLine("copied " + std::to_string(i));
    }
    // Lines added directly have no cap: all 700 stay.
    EXPECT_EQ(form()->memoLineCount(), 700);
    AddStatus("done");
    // The status line pushes out just the oldest line, so the count stays 700 and "copied 0" is
    // gone.
    EXPECT_EQ(form()->memoLineCount(), 700);
    EXPECT_EQ(form()->memoLines().front(), "copied 1");
    EXPECT_EQ(form()->memoLines().back(), "done");
}

TEST_F(ProgressFormTest, TextWithLineBreaksAddsOneLinePerLine) {
    progress().show();
    AddStatus("Deleting file(s) /tmp/x/*...");
    // CR LF pairs split the text into lines and the trailing pair adds no empty line, while an
    // empty status adds one empty line.
    AddStatus("deleted: a\r\ndeleted: b\r\n");
    AddStatus("");
    EXPECT_EQ(form()->memoLines(),
              QStringList({"Deleting file(s) /tmp/x/*...", "deleted: a", "deleted: b", ""}));
}

TEST_F(ProgressFormTest, EachShowClearsTheMemoButBringingToFrontKeepsIt) {
    progress().show();
    AddStatus("first run");
    // bringToFront keeps the memo, so both lines are there; a show after hide clears it.
    progress().bringToFront();
    AddStatus("second run");
    EXPECT_EQ(form()->memoLineCount(), 2);
    progress().hide();
    progress().show();
    EXPECT_EQ(form()->memoLineCount(), 0);
}

// height and memoShown are expected for the ShowMess setting, linesAfterOneStatus is how many memo
// lines one status leaves, and centred is the expected top-left.
struct HeightCase {
    bool showMess;
    int height;
    bool memoShown;
    int linesAfterOneStatus;
    QPoint centred; // in the 800 × 800 work area
};

void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << (c.showMess ? "messages" : "no messages");
}

class ProgressHeight : public ProgressFormTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ProgressHeight, FollowsTheMessagesOption) {
    Config.ShowMess = GetParam().showMess;
    progress().show();
    EXPECT_EQ(form()->height(), GetParam().height);
    EXPECT_EQ(form()->Memo1->isVisible(), GetParam().memoShown);
    AddStatus("Running /bin/true...");
    EXPECT_EQ(form()->memoLineCount(), GetParam().linesAfterOneStatus);
    EXPECT_EQ(form()->pos(), GetParam().centred);
}

// With messages the 210-high window is centred at (800 − 210) / 2 = 295; without them it is 72
// high at (800 − 72) / 2 = 364, hides the memo and keeps no status line.
INSTANTIATE_TEST_SUITE_P(Messages, ProgressHeight,
                         ::testing::Values(HeightCase{true, 210, true, 1, {138, 295}},
                                           HeightCase{false, 72, false, 0, {138, 364}}));

TEST_F(ProgressFormTest, WorkAreaIsThePrimaryScreensAvailableArea) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const TRect area = GetWorkArea();
    EXPECT_EQ(area.Left, screen.left());
    EXPECT_EQ(area.Top, screen.top());
    // Right and Bottom are one past the last pixel, left plus width, unlike QRect::right(), which
    // is one less.
    EXPECT_EQ(area.Right, screen.left() + screen.width());
    EXPECT_EQ(area.Bottom, screen.top() + screen.height());
}

// storedLeft and storedTop are written to Config before the show; centred says the window should
// ignore them.
struct PlaceCase {
    int storedLeft, storedTop;
    bool centred;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << "stored " << c.storedLeft << "," << c.storedTop;
}

class ProgressPlace : public ProgressFormTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ProgressPlace, StoredPlaceOnlyWhenLeftIsPositive) {
    Config.ProgressLeft = GetParam().storedLeft;
    Config.ProgressTop = GetParam().storedTop;
    progress().show();
    const QPoint expected =
        GetParam().centred ? centredPlace() : QPoint(GetParam().storedLeft, GetParam().storedTop);
    EXPECT_EQ(form()->pos(), expected);
}

// A stored left of −1, 0 or −40 centres the window; 300 or 5 is used as stored, even with a top of
// −20.
INSTANTIATE_TEST_SUITE_P(Places, ProgressPlace,
                         ::testing::Values(PlaceCase{-1, -1, true}, PlaceCase{0, 50, true},
                                           PlaceCase{-40, 100, true}, PlaceCase{300, 200, false},
                                           PlaceCase{5, -20, false}));

class ProgressDrag : public ProgressFormTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Mouse events on a QPlainTextEdit land on its viewport, so for the memo the drag is sent
    // there.
    QWidget* handle() {
        QWidget* widget = child(GetParam());
        auto* memo = qobject_cast<QPlainTextEdit*>(widget);
        return memo != nullptr ? memo->viewport() : widget;
    }
};

TEST_P(ProgressDrag, MovesTheWindowAndTheNextShowPutsItThere) {
    progress().show();
    const QPoint from = form()->pos();
    ASSERT_EQ(from, centredPlace());
    // The delta is the target minus the current place, so the window ends at (300, 200).
    drag(handle(), QPoint(300, 200) - from);
    EXPECT_EQ(form()->pos(), QPoint(300, 200));
    EXPECT_EQ(Config.ProgressLeft, 300);
    EXPECT_EQ(Config.ProgressTop, 200);
    // A positive stored left makes the next show reuse the dragged place.
    progress().hide();
    progress().show();
    EXPECT_EQ(form()->pos(), QPoint(300, 200));
}

INSTANTIATE_TEST_SUITE_P(Handles, ProgressDrag, ::testing::Values("Memo1", "Panel2", "Panel1"));

TEST_F(ProgressFormTest, DraggingHasNoBoundsAndANegativeLeftIsCentredNextTime) {
    progress().show();
    // Dragging 100 pixels past the left edge is not clamped.
    drag(child("Panel2"), QPoint(-form()->x() - 100, 0));
    EXPECT_EQ(form()->x(), -100);
    EXPECT_EQ(Config.ProgressLeft, -100);
    // The stored left of −100 is not positive, so the next show centres the window.
    progress().hide();
    progress().show();
    EXPECT_EQ(form()->pos(), centredPlace());
}

TEST_F(ProgressFormTest, LeftClickOnTheMemoStoresThePlaceRightClickDoesNot) {
    progress().show();
    QWidget* memo = form()->Memo1->viewport();
    const QPoint point = memo->mapToGlobal(QPoint(10, 10));
    sendMouse(memo, QEvent::MouseButtonPress, point, Qt::RightButton, Qt::RightButton);
    sendMouse(memo, QEvent::MouseButtonRelease, point, Qt::RightButton, Qt::NoButton);
    // A right click stores nothing: ProgressLeft keeps its −1.
    EXPECT_EQ(Config.ProgressLeft, -1);
    sendMouse(memo, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    sendMouse(memo, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    // A left click without moving stores the current place, and the window stays centred.
    EXPECT_EQ(Config.ProgressLeft, form()->x());
    EXPECT_EQ(Config.ProgressTop, form()->y());
    EXPECT_EQ(form()->pos(), centredPlace());
}

// maximum and position are set in that order; shownPosition and percent are the values read back.
struct GaugeCase {
    int maximum, position;
    int shownPosition, percent;
};

void PrintTo(const GaugeCase& c, std::ostream* os) {
    *os << "max " << c.maximum << " position " << c.position;
}

class GaugePercent : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(GaugePercent, ClampsAndTruncates) {
    TPmGauge gauge;
    gauge.setMaxValue(GetParam().maximum);
    gauge.setProgress(GetParam().position);
    EXPECT_EQ(gauge.progress(), GetParam().shownPosition);
    EXPECT_EQ(gauge.percentDone(), GetParam().percent);
}

// Position is clamped into 0..maximum and the percent truncated: 1 of 3 is 33, 2 of 3 is 66, 999
// of 1000 is 99 and 99999999 of 100000000 is still 99; a zero maximum gives 0 % for position 0 or
// 1.
INSTANTIATE_TEST_SUITE_P(Positions, GaugePercent,
                         ::testing::Values(GaugeCase{0, 0, 0, 0}, GaugeCase{0, 1, 0, 0},
                                           GaugeCase{3, 1, 1, 33}, GaugeCase{3, 2, 2, 66},
                                           GaugeCase{3, 3, 3, 100}, GaugeCase{3, 9, 3, 100},
                                           GaugeCase{10, -4, 0, 0}, GaugeCase{1000, 999, 999, 99},
                                           GaugeCase{100000000, 99999999, 99999999, 99}));

TEST(Gauge, LoweringTheMaximumPullsThePositionIn) {
    TPmGauge gauge;
    gauge.setMaxValue(10);
    gauge.setProgress(8);
    // Lowering the maximum to 4 clamps position 8 down to 4, which is then 100 %.
    gauge.setMaxValue(4);
    EXPECT_EQ(gauge.progress(), 4);
    EXPECT_EQ(gauge.percentDone(), 100);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    // Returns false so every event still reaches the gauge; it only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST_F(ProgressFormTest, GaugeRepaintsOnlyWhenThePercentageChanges) {
    progress().show();
    progress().setGaugeMaximum(1000);
    // processEvents flushes the paints from showing and setup before the counter is installed.
    progress().setGaugePosition(0);
    QApplication::processEvents();
    PaintCounter counter;
    form()->Gauge1->installEventFilter(&counter);
    for (int position = 1; position < 10; ++position) {
        progress().setGaugePosition(position); // still 0%
        QApplication::processEvents();
    }
    // Positions 1 to 9 of 1000 truncate to 0 %, and with processEvents after each none of them
    // brought a paint.
    EXPECT_EQ(counter.paints, 0);
    progress().setGaugePosition(10); // 1%
    QApplication::processEvents();
    // 10 of 1000 is exactly 1 %, and that one change brings exactly one paint.
    EXPECT_EQ(counter.paints, 1);
}

struct Pixels {
    // Counts pixels exactly white and exactly the bar colour; rightmostWhite stays −1 when none is
    // white.
    int white = 0, bar = 0, rightmostWhite = -1;
};

Pixels pixelsOf(TPmGauge& gauge) {
    const QImage image = gauge.grab().toImage();
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == Qt::white) {
                ++pixels.white;
                pixels.rightmostWhite = std::max(pixels.rightmostWhite, x);
            } else if (colour == BarColour) {
                ++pixels.bar;
            }
        }
    }
    return pixels;
}

TEST_F(ProgressFormTest, GaugeDrawsThePercentageInWhiteOnlyWhereTheBarHasRoom) {
    TPmGauge& gauge = *form()->Gauge1;
    gauge.setMaxValue(100);
    gauge.setProgress(0);
    // At 0 % no bar pixel is drawn.
    EXPECT_EQ(pixelsOf(gauge).bar, 0);

    gauge.setProgress(1); // 4 pixels of bar: no room for "1%"
    Pixels narrow = pixelsOf(gauge);
    EXPECT_GT(narrow.bar, 0);
    // Bar pixels but no white ones: the percentage is not drawn at all.
    EXPECT_EQ(narrow.white, 0);

    gauge.setProgress(50);
    const Pixels half = pixelsOf(gauge);
    EXPECT_GT(half.white, 0);
    // All white pixels lie left of the gauge's middle, inside the half-filled bar.
    EXPECT_LT(half.rightmostWhite, gauge.width() / 2);

    gauge.setProgress(100);
    EXPECT_GT(pixelsOf(gauge).white, 0);
}

// tint is the colour multiplied in, grey the level of the uniform grey source, expected the pixel
// read back.
struct BlendCase {
    QRgb tint;
    int grey;
    QRgb expected;
};

void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << "grey " << c.grey << " tint " << std::hex << c.tint;
}

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, MultipliesEveryByteAndTruncates) {
    QImage source(2, 1, QImage::Format_RGB888);
    // A 2 × 1 source filled with one grey, so any pixel shows the blend; the one at (1, 0) is
    // checked.
    source.fill(QColor(GetParam().grey, GetParam().grey, GetParam().grey));
    QImage work;
    MultiplyBlend(source, QColor(GetParam().tint), work);
    ASSERT_EQ(work.size(), source.size());
    EXPECT_EQ(work.pixel(1, 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Blend,
                         ::testing::Values(BlendCase{qRgb(200, 100, 50), 128, qRgb(100, 50, 25)},
                                           BlendCase{qRgb(200, 100, 50), 255, qRgb(200, 100, 50)},
                                           BlendCase{qRgb(10, 20, 30), 0, qRgb(0, 0, 0)},
                                           BlendCase{qRgb(255, 255, 255), 77, qRgb(77, 77, 77)}));

TEST_F(ProgressFormTest, DecorationsFollowTheWindowColour) {
    const QColor tint(180, 150, 210);
    QPalette palette = form()->palette();
    palette.setColor(QPalette::Window, tint);
    // Set before the show so the decorations are drawn with this window colour.
    form()->setPalette(palette);
    progress().show();
    // Each drawn pixel is the grey picture's byte times the window colour's, over 255, cut.
    const struct {
        const char* box;
        QSize size;
        QPoint at;
        QColor colour; // the grey at that point, in the comment
    } pixels[] = {
        {"PaintBox4", {476, 8}, {0, 0}, QColor(156, 130, 182)},   // 222: the faded left end
        {"PaintBox4", {476, 8}, {100, 0}, QColor(105, 88, 123)},  // 150: right under the gauge
        {"PaintBox4", {476, 8}, {100, 7}, QColor(180, 150, 210)}, // 255: the background
        {"PaintBox5", {2, 18}, {0, 5}, QColor(84, 70, 98)},       // 120
        {"PaintBox5", {2, 18}, {1, 5}, QColor(123, 102, 144)},    // 175
        {"PaintBox6", {6, 18}, {0, 0}, QColor(112, 94, 131)},     // 160: the top edge
        {"PaintBox6", {6, 18}, {5, 8}, QColor(176, 147, 205)},    // 250
    };
    // For the first row, 222 × 180 / 255 = 156.7 gives 156, 222 × 150 / 255 = 130.6 gives 130 and
    // 222 × 210 / 255 = 182.8 gives 182.
    for (const auto& pixel : pixels) {
        const QImage drawn =
            child(pixel.box)->grab().toImage().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(drawn.size(), pixel.size) << pixel.box;
        EXPECT_EQ(drawn.pixelColor(pixel.at), pixel.colour)
            << pixel.box << " at " << pixel.at.x() << "," << pixel.at.y();
    }
    // The form is shared by all tests, so its palette is put back.
    form()->setPalette(QPalette());
}

TEST_F(ProgressFormTest, Screenshot) {
    progress().show();
    progress().setGaugeMaximum(7);
    progress().setGaugePosition(3);
    AddStatus("Halting execution for 500 msec...");
    AddStatus("Running /usr/bin/backup-tool...");
    AddStatus("Copying /home/user/report.odt to /media/usb/...");
    progress().addMemoLine("copied: /home/user/report.odt -> /media/usb/report.odt");
    AddStatus("Creating Directory /media/usb/archive...");
    QApplication::processEvents();
    const QImage shot = SaveScreenshot(form(), "progressform");
    // The grab covers the whole 524 × 210 window.
    ASSERT_EQ(shot.size(), QSize(524, 210));
    EXPECT_EQ(shot.pixelColor(15 + 1 + 5, 1 + 13 + 9), BarColour); // inside the gauge's bar
}

// The runner with the real window.
class RunnerWithWindow : public ProgressFormTest {
  protected:
    // The runner needs the shared objects, so these tests ask SharedState to create them.
    RunnerWithWindow() : ProgressFormTest(SharedState::Objects::Create) {}
    TempDir temp;
};

TEST_F(RunnerWithWindow, StopButtonDuringA30SecondDelayEndsTheRunAtOnce) {
    BatchDocument batch;
    batch.append(makeItem({.command = "MakeDir", .filename = temp / "never", .delay = "30000"}));
    const int countBefore = Config.Count;
    // Execute blocks in the 30000 ms delay; this timer fires 300 ms in and clicks the stop button,
    // which can only happen if events are processed during the wait.
    QTimer::singleShot(300, [] {
        ASSERT_TRUE(form()->isVisible());
        QTest::mouseClick(form()->ToolbarButton971, Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    Execute(batch, "");
    // Well under the delay, so the stop ended the wait instead of letting it run out.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(StopRequested);
    EXPECT_FALSE(form()->isVisible());
    EXPECT_FALSE(std::filesystem::exists(temp / "never"));
    // Count still goes up by one for the stopped run, and only the halting line reaches the memo.
    EXPECT_EQ(Config.Count, countBefore + 1);
    EXPECT_EQ(form()->memoLines(), QStringList({"Halting execution for 30000 msec..."}));
}

struct ClosingCase {
    const char* name;
    bool fromScript;
    bool itemSucceeds;
    bool showMess;
    bool visibleAfter;
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingRule : public RunnerWithWindow, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingRule, HidesTheWindowOnlyAfterAGoodCommandLineRunOrWithoutMessages) {
    writeFile(temp / "file", "x");
    // A folder under a regular file cannot be made, which gives the failing item.
    const std::string target = GetParam().itemSucceeds ? temp / "made" : temp / "file/sub";
    BatchDocument batch;
    batch.append(makeItem({.command = "MakeDir", .filename = target}));
    std::string script;
    if (GetParam().fromScript) {
        // With fromScript the batch is also saved as a script and its path passed to Execute;
        // otherwise the path stays empty.
        script = temp / "run.tln";
        ASSERT_EQ(writeScriptFile(script, batch.items()), std::error_code());
    }
    Config.ShowMess = GetParam().showMess;
    Execute(batch, script);
    EXPECT_EQ(form()->isVisible(), GetParam().visibleAfter);
    // The gauge ends at 100 % whether the item succeeded or not.
    EXPECT_EQ(form()->Gauge1->percentDone(), 100);
    if (GetParam().showMess && !GetParam().itemSucceeds) {
        EXPECT_TRUE(form()->memoLines().contains("MakeDir error!"));
    }
}

// The window hides after a successful script run and after any run with messages off; it stays
// after a failing script with messages, and after a run of rows as they stand even when it
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Runs, ClosingRule,
    ::testing::Values(ClosingCase{"ScriptSucceeds", true, true, true, false},
                      ClosingCase{"ScriptFails", true, false, true, true},
                      ClosingCase{"RowsAsTheyStand", false, true, true, true},
                      ClosingCase{"ScriptFailsWithoutMessages", true, false, false, false},
                      ClosingCase{"RowsWithoutMessages", false, true, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
