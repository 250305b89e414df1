#include "platform/posix/closer_posix.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::detail {
namespace {

// One thread for the life of the program, made at the first file to throw away. It is never
// joined: what is still queued when the program ends is closed by its end all the same.
class Closer {
  public:
    // False when no thread could be made: the caller closes the file itself.
    bool add(int fd) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!started_) {
                try {
                    std::thread([this] { run(); }).detach();
                } catch (const std::system_error&) {
                    return false;
                }
                started_ = true;
            }
            queue_.push_back(fd);
        }
        ready_.notify_one();
        return true;
    }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !queue_.empty(); });
            const int fd = queue_.front();
            queue_.pop_front();
            lock.unlock();
            UniqueFd closing(fd);
            closing.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<int> queue_;
    bool started_ = false;
};

// Never destroyed, so the thread never sees it go away while the program ends.
Closer& closer() {
    static Closer* const instance = new Closer;
    return *instance;
}

} // namespace

void closeInBackground(UniqueFd fd) {
    if (fd.valid() && closer().add(fd.get())) {
        fd.release();
    }
}

} // namespace platform::detail
