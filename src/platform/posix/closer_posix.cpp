#include "platform/posix/closer_posix.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace platform::detail {
namespace {

// Threads that close files at once: a disk that is told of freed blocks takes several requests at
// a time, so more threads free more files in the same time, up to a point.
constexpr int MostClosingThreads = 8;
// Files waiting to be closed, far below any limit of open files.
constexpr std::size_t MostWaiting = 256;

// The threads live as long as the program, made as files come while all are busy. They are never
// joined: what is still queued when the program ends is closed by its end all the same.
class Closer {
  public:
    // False when the file is not taken (no thread could be made, or too many files are waiting):
    // the caller closes it itself.
    bool add(int fd) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.size() >= MostWaiting || !threadFreeFor(queue_.size() + 1)) {
                return false;
            }
            queue_.push_back(fd);
        }
        ready_.notify_one();
        return true;
    }

  private:
    // Makes sure some thread will take the next of `waiting` files: an idle one, or a new one.
    bool threadFreeFor(std::size_t waiting) {
        if (static_cast<std::size_t>(idle_) >= waiting || threads_ >= MostClosingThreads) {
            return threads_ > 0;
        }
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            return threads_ > 0;
        }
        ++threads_;
        ++idle_;
        return true;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !queue_.empty(); });
            const int fd = queue_.front();
            queue_.pop_front();
            --idle_;
            lock.unlock();
            UniqueFd closing(fd);
            closing.reset();
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<int> queue_;
    int threads_ = 0;
    int idle_ = 0; // threads waiting for a file, counted by the lock's holder
};

// Never destroyed, so the threads never see it go away while the program ends.
std::atomic<Closer*> instance{nullptr};
Closer* inheritedByChild = nullptr; // the parent's, still reachable but never used

// A forked child has none of the threads, and the lock may have been held by one of them at the
// fork: the child starts a closer of its own when it needs one.
extern "C" void forgetCloserInChild() {
    inheritedByChild = instance.exchange(nullptr);
}

Closer& closer() {
    static const bool prepared = ::pthread_atfork(nullptr, nullptr, forgetCloserInChild) == 0;
    (void)prepared;
    Closer* current = instance.load(std::memory_order_acquire);
    if (current != nullptr) {
        return *current;
    }
    auto* made = new Closer;
    if (instance.compare_exchange_strong(current, made, std::memory_order_acq_rel)) {
        return *made;
    }
    delete made; // another thread was first
    return *current;
}

} // namespace

void closeInBackground(UniqueFd fd) {
    if (fd.valid() && closer().add(fd.get())) {
        fd.release();
    }
}

} // namespace platform::detail
