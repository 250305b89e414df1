// Waiting for a descriptor through the Qt event loop, with the stop button alive.
#include "gui/guitestenv.h"

#include "common/data.h"
#include "gui/progressform.h"
#include "gui/qtwindowsystem.h"
#include "settings/config.h"
#include "support/sharedstate.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// The read end of the pipe is the waited-on descriptor, and writing a byte to the write end is
// what makes it readable.
class PumpWait : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
    void TearDown() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    // Times a single waitSignalled call, which gives true when the descriptor became readable and
    // false when the stop predicate ended the wait.
    bool wait(const std::function<bool()>& stop) {
        clock_.start();
        const bool readable =
            Windows().pump().waitSignalled(platform::Waitable::ofSystemObject(fds_[0]), stop);
        elapsedMs_ = clock_.elapsed();
        return readable;
    }
    SharedState state_;
    int fds_[2] = {-1, -1};
    QElapsedTimer clock_;
    qint64 elapsedMs_ = 0;
};

bool stopRequested() {
    // Reads the flag afresh on each call, so a change made by a button or another thread is seen
    // on the next poll.
    return StopRequested;
}

TEST_F(PumpWait, EndsWhenTheDescriptorBecomesReadable) {
    // The write happens on a Qt timer, so it only occurs if the pump keeps running Qt events while
    // it waits; 90 rather than 100 leaves room for timer slack.
    QTimer::singleShot(100, [this] { ASSERT_EQ(::write(fds_[1], "x", 1), 1); });
    EXPECT_TRUE(wait(stopRequested));
    EXPECT_GE(elapsedMs_, 90);
}

TEST_F(PumpWait, ReturnsAtOnceWhenAlreadyStopped) {
    // With the flag already set, the wait has to end before blocking; under 50 ms shows that it
    // did not sleep first.
    StopRequested = true;
    EXPECT_FALSE(wait(stopRequested));
    EXPECT_LT(elapsedMs_, 50);
}

TEST_F(PumpWait, StopButtonEndsTheWait) {
    QtProgress& progress = Windows().progressWindow();
    ASSERT_TRUE(progress.create());
    progress.show();
    // The click reaches the stop button only if the pump handles mouse events during the wait; the
    // button must set StopRequested and hide the progress window.
    QTimer::singleShot(
        150, [&] { QTest::mouseClick(progress.form()->ToolbarButton971, Qt::LeftButton); });
    EXPECT_FALSE(wait(stopRequested));
    EXPECT_TRUE(StopRequested);
    EXPECT_LT(elapsedMs_, 2000);
    EXPECT_FALSE(progress.isVisible());
}

TEST_F(PumpWait, StopFromOutsideTheEventLoopIsNoticed) {
    // As a Ctrl+C handler would: the flag changes without any window event.
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // No window event is posted here, so the wait can end only by polling the predicate on its
        // own.
        StopRequested = true;
    });
    const bool readable = wait(stopRequested);
    // Joined before the checks so the thread never outlives the test's state.
    signaller.join();
    EXPECT_FALSE(readable);
    EXPECT_LT(elapsedMs_, 2000);
}

} // namespace
