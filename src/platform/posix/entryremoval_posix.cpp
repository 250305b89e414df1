#include "platform/entryremoval.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// Below this many entries the caller removes them alone: starting and joining a thread costs
// about as much as removing a handful of files, and the helper would take only half of them.
constexpr std::size_t HelperThreshold = 32;

// How far removals may run ahead of the reports: far enough that the caller goes on removing
// while the helper waits for a processor on a busy machine, so that seldom either waits for the
// other.
constexpr std::size_t Window = 256;

enum Outcome : std::uint8_t { Pending, Removed, Failed };

// What the caller and the helper share for one run over a folder's entries. Claims are taken in
// the order of the entries, so the entries begun are always a first part of them.
class SharedRemoval {
  public:
    // The entries before `first` are done and reported already.
    SharedRemoval(const Directory& folder, std::span<const DirEntry> entries,
                  ReadOnlyEntries readOnly, std::size_t first)
        : folder_(folder), entries_(entries), readOnly_(readOnly),
          outcomes_(std::make_unique<std::atomic<std::uint8_t>[]>(entries.size())), claimed_(first),
          limit_(first + Window) {}

    // Claims and removes the next entry below the window; false when none may be claimed now.
    bool removeNext() {
        const std::size_t limit = limit_.load(std::memory_order_acquire);
        std::size_t index = claimed_.load(std::memory_order_relaxed);
        do {
            if (index >= limit || index >= entries_.size()) {
                return false;
            }
        } while (!claimed_.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
        const bool removed = removeEntryAsFile(folder_, entries_[index].name, readOnly_);
        outcomes_[index].store(removed ? Removed : Failed, std::memory_order_release);
        outcomes_[index].notify_one(); // a system call only when the caller waits for it
        return true;
    }

    // Whether entries[index] was removed; empty while it is not done.
    std::optional<bool> outcome(std::size_t index) const {
        const std::uint8_t state = outcomes_[index].load(std::memory_order_acquire);
        return state == Pending ? std::nullopt : std::optional<bool>(state == Removed);
    }

    // Sleeps until the helper is done with entries[index].
    void awaitHelper(std::size_t index) const {
        outcomes_[index].wait(Pending, std::memory_order_acquire);
    }

    // Lets the claims run up to `index` + Window, once entries below `index` are reported.
    void reported(std::size_t index) {
        limit_.store(index + Window, std::memory_order_release);
        limit_.notify_one();
    }

    // No entry is claimed from now on (the helper ends after its current one).
    void halt() {
        limit_.store(0, std::memory_order_release);
        limit_.notify_one();
    }

    // Every entry below this was begun and, once the helper has ended, is done.
    std::size_t claimed() const { return claimed_.load(std::memory_order_acquire); }

    void helperLoop() {
        for (;;) {
            const std::size_t limit = limit_.load(std::memory_order_acquire);
            if (limit == 0 || claimed() >= entries_.size()) {
                return;
            }
            if (!removeNext()) {
                limit_.wait(limit, std::memory_order_acquire); // the window is full
            }
        }
    }

  private:
    const Directory& folder_;
    const std::span<const DirEntry> entries_;
    const ReadOnlyEntries readOnly_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> outcomes_;
    std::atomic<std::size_t> claimed_;
    std::atomic<std::size_t> limit_; // 0 once halted
};

bool severalProcessors() {
    static const bool several = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
    }();
    return several;
}

// The helper thread of one run: halted and joined however the run ends, also when a report
// throws.
class Helper {
  public:
    // The helper blocks every signal, so that the program's handlers run on the caller's thread
    // as they do without it.
    explicit Helper(SharedRemoval& shared) : shared_(shared) {
        sigset_t all, previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        try {
            thread_ = std::thread([&shared] { shared.helperLoop(); });
        } catch (const std::system_error&) {
            // no thread could be made: the caller removes every entry
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ~Helper() { finish(); }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool started() const { return thread_.joinable(); }
    // No entry is begun from now on; returns once the helper's last one is done.
    void finish() {
        if (thread_.joinable()) {
            shared_.halt();
            thread_.join();
        }
    }

  private:
    SharedRemoval& shared_;
    std::thread thread_;
};

// The caller's part beside the helper, from entries[next] on: reports the entries in order as
// they are done, and removes the next unclaimed one itself whenever the one to report is not
// done; asks stop before it begins or awaits an entry. Returns the first entry not reported.
std::size_t removeAndReport(SharedRemoval& shared, std::size_t next, std::size_t count,
                            const RemovalStop& stop, const RemovalReport& report) {
    while (next < count) {
        if (const std::optional<bool> removed = shared.outcome(next)) {
            report(next, *removed);
            shared.reported(++next);
            continue;
        }
        if (stop()) {
            break;
        }
        // Unclaimed, entries[next] is the one claimed here; else the helper has it.
        if (!shared.removeNext()) {
            shared.awaitHelper(next);
        }
    }
    return next;
}

} // namespace

bool removeEntries(const Directory& folder, std::span<const DirEntry> entries,
                   ReadOnlyEntries readOnly, const RemovalStop& stop, const RemovalReport& report) {
    if (entries.size() < HelperThreshold || !severalProcessors()) {
        return removeEntriesInTurn(folder, entries, readOnly, stop, report);
    }
    // The first entry goes before the helper starts, so a stop before any work starts no thread.
    if (stop()) {
        return false;
    }
    report(0, removeEntryAsFile(folder, entries[0].name, readOnly));
    SharedRemoval shared(folder, entries, readOnly, 1);
    Helper helper(shared);
    if (!helper.started()) {
        return removeEntriesInTurn(
            folder, entries.subspan(1), readOnly, stop,
            [&report](std::size_t index, bool removed) { report(index + 1, removed); });
    }
    std::size_t next = removeAndReport(shared, 1, entries.size(), stop, report);
    helper.finish();
    // Stopped: what was begun before the stop is done now, and is reported too.
    const bool finished = next == entries.size();
    for (const std::size_t begun = shared.claimed(); next < begun; ++next) {
        report(next, *shared.outcome(next));
    }
    return finished;
}

} // namespace platform
