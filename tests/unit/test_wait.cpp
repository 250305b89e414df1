// Sleeping on a system object until it is signalled or the run is stopped, on every system.
#include "platform/wait.h"

#include "support/signalsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Wait : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(source_.valid()); }
    // Runs `meanwhile` on a second thread while this one waits; the wait's result and how long
    // it took.
    template <class Meanwhile> bool waitWhile(Meanwhile meanwhile) {
        std::thread other(meanwhile);
        const auto start = std::chrono::steady_clock::now();
        const bool signalled =
            platform::waitSignalledOrStop(source_.waitable(), [this] { return stop_.load(); });
        elapsed_ = std::chrono::steady_clock::now() - start;
        other.join();
        return signalled;
    }
    SignalSource source_;
    std::atomic<bool> stop_{false};
    std::chrono::steady_clock::duration elapsed_{};
};

TEST_F(Wait, SleepsUntilTheObjectIsSignalled) {
    EXPECT_TRUE(waitWhile([this] {
        std::this_thread::sleep_for(150ms);
        source_.signal();
    }));
    EXPECT_GE(elapsed_, 140ms);
}

TEST_F(Wait, AnObjectSignalledBeforeReturnsAtOnce) {
    source_.signal();
    EXPECT_TRUE(waitWhile([] {}));
    EXPECT_LT(elapsed_, 2s);
}

TEST_F(Wait, AStopBeforeTheWaitWinsOverTheSignal) {
    source_.signal();
    stop_ = true;
    EXPECT_FALSE(waitWhile([] {}));
}

TEST_F(Wait, AStopFromAnotherThreadEndsTheWait) {
    // No stop handler is installed here, so nothing wakes the wait: the flag is still seen soon.
    EXPECT_FALSE(waitWhile([this] {
        std::this_thread::sleep_for(150ms);
        stop_ = true;
    }));
    EXPECT_LT(elapsed_, 2s);
}

TEST(WaitWithoutObject, ReturnsFalseAtOnce) {
    EXPECT_FALSE(platform::Waitable().valid());
    EXPECT_FALSE(platform::waitSignalledOrStop(platform::Waitable(), [] { return false; }));
}

} // namespace
