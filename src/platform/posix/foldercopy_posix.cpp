#include "platform/foldercopy.h"

#include "platform/posix/directory_posix.h"
#include "platform/posix/filecopy_posix.h"
#include "platform/posix/foldercopy_posix.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// How far the helper may run ahead of the caller. Each slot holds one name, in fixed storage that
// the ending signal handlers can read.
constexpr std::size_t Window = 64;

enum SlotState : int {
    Free,        // not in use
    Queued,      // a name is waiting; either thread may take it
    Claimed,     // the helper is opening the source
    Creating,    // the helper is making the target
    Made,        // the helper made the target and is copying into it
    DoneCopied,  // copied ahead, not taken yet
    DoneFailed,  // failed ahead; the helper removed what it had made
    Unnamed,     // the target exists: the helper is copying into an unnamed file (nothing to sweep)
    DoneUnnamed, // copied ahead into an unnamed file that replaces the target when taken
    Declined,    // the helper made nothing: the caller copies this one in order
    Taken,       // the caller has it
    Swept,       // an ending signal removed the file copied ahead
};

struct Slot {
    std::atomic<int> state{Free};
    std::atomic<std::size_t> index{0};
    std::atomic<bool> byCaller{false}; // the caller's thread, not the helper, is copying it
    int sourceFd = -1;
    int targetFd = -1;
    FileCopyResult result = FileCopyResult::Copied;
    detail::UnnamedCopy unnamed; // for an existing target
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

Slot slots[Window];
std::atomic<bool> slotsInUse{false};
std::atomic<bool> ending{false};
std::atomic<unsigned> queuedCount{0}; // grows with every name queued; the helper sleeps on it
bool helperRunning = false;           // only the caller's thread starts the helper
bool helperRefused = false;           // one processor, or no thread could be made

// The first slot the helper should take: the queued name nearest the caller's.
Slot* nextQueued() {
    Slot* best = nullptr;
    std::size_t bestIndex = 0;
    for (Slot& slot : slots) {
        if (slot.state.load(std::memory_order_relaxed) != Queued) {
            continue;
        }
        const std::size_t index = slot.index.load(std::memory_order_relaxed);
        if (best == nullptr || index < bestIndex) {
            best = &slot;
            bestIndex = index;
        }
    }
    return best;
}

// Leaves a state the helper set unless an ending signal swept the slot meanwhile.
void finish(Slot& slot, int from, int to) {
    slot.state.compare_exchange_strong(from, to);
    slot.state.notify_all();
}

// The target exists: the data go to an unnamed file, which the caller puts in the target's place
// in order, after the checks a copy in order makes. Until then nothing can be seen, and nothing
// is left when the program ends.
void copyOverExisting(Slot& slot, int in, const struct stat& status, const struct stat& old) {
    slot.state.store(Unnamed);
    slot.unnamed = detail::copyToUnnamed(in, status, slot.targetFd, slot.name, old);
    finish(slot, Unnamed, slot.unnamed.file.valid() ? DoneUnnamed : Declined);
}

// Copies the slot's file when its target is new. Either thread may: the caller copies the next
// queued names itself rather than wait for the helper.
void copyAhead(Slot& slot, bool byCaller) {
    slot.byCaller.store(byCaller, std::memory_order_relaxed);
    struct stat status {};
    const UniqueFd in = detail::openCopySource(slot.sourceFd, slot.name, status);
    if (!in.valid() || !detail::copiedUnderItsOwnName(status)) {
        finish(slot, Claimed, Declined); // the caller's copy gives the error, or a larger file
        return;
    }
    // Announced before the target exists, so that an ending signal either waits for the name or
    // is seen here and nothing is made.
    slot.state.store(Creating);
    if (ending.load()) {
        finish(slot, Creating, Declined);
        return;
    }
    // An existing target is found without O_CREAT, which would hold the folder's lock against
    // the caller's renames in it.
    struct stat old {};
    if (::fstatat(slot.targetFd, slot.name, &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) != 0) {
            copyOverExisting(slot, in.get(), status, old);
        } else {
            finish(slot, Creating, Declined); // a link, a folder, read-only: decided in order
        }
        return;
    }
    UniqueFd out = detail::createNewTarget(slot.targetFd, slot.name, status);
    if (!out.valid()) {
        if (errno == EEXIST &&
            ::fstatat(slot.targetFd, slot.name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(old.st_mode)) {
            copyOverExisting(slot, in.get(), status, old);
        } else {
            finish(slot, Creating, Declined); // the caller's copy gives the error
        }
        return;
    }
    slot.state.store(Made);
    slot.result = detail::fillNewTarget(in.get(), status, std::move(out), slot.targetFd, slot.name);
    finish(slot, Made, slot.result == FileCopyResult::Copied ? DoneCopied : DoneFailed);
}

// False when no name is queued.
bool copyOneAhead(bool byCaller) {
    Slot* slot = nextQueued();
    if (slot == nullptr) {
        return false;
    }
    int expected = Queued;
    if (slot->state.compare_exchange_strong(expected, Claimed, std::memory_order_acquire)) {
        copyAhead(*slot, byCaller);
    }
    return true;
}

[[noreturn]] void helperLoop() {
    for (;;) {
        const unsigned seen = queuedCount.load(std::memory_order_acquire);
        if (!copyOneAhead(false)) {
            queuedCount.wait(seen);
        }
    }
}

bool severalProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
}

// ---- the ending signals ----

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
struct sigaction previousActions[NSIG];

extern "C" void onEndingSignal(int number, siginfo_t* info, void* context) {
    detail::removeFilesCopiedAhead();
    const struct sigaction& previous = previousActions[number];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(number, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(number);
    } else {
        ::signal(number, SIG_DFL);
        ::raise(number); // delivered when this handler returns: the end the signal meant
    }
}

// Puts the sweep in front of what these signals did so far. An ignored signal stays ignored, and
// Ctrl+C and SIGTERM only where they still end the program at once: the program's own handlers
// sweep by themselves when they end it, and a run they stop removes what it copied ahead.
void installEndingHandlers() {
    for (const int number : EndingSignals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN ||
            ((number == SIGINT || number == SIGTERM) && current.sa_handler != SIG_DFL)) {
            continue;
        }
        previousActions[number] = current;
        struct sigaction sa {};
        sa.sa_sigaction = onEndingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        ::sigaction(number, &sa, nullptr);
    }
}

// A forked child has no helper; the slots it inherited are nobody's.
extern "C" void forgetHelperInChild() {
    helperRunning = false;
    slotsInUse.store(false);
    for (Slot& slot : slots) {
        slot.state.store(Free);
    }
}

bool helperAvailable() {
    if (helperRunning || helperRefused) {
        return helperRunning;
    }
    if (!severalProcessors()) {
        helperRefused = true;
        return false;
    }
    // The helper blocks every signal, so that the handlers run on a thread that is not in the
    // middle of making a file they wait for.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread(helperLoop).detach();
        helperRunning = true;
    } catch (const std::system_error&) {
        helperRefused = true;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (helperRunning) {
        static const bool prepared = [] {
            ::pthread_atfork(nullptr, nullptr, forgetHelperInChild);
            installEndingHandlers();
            return true;
        }();
        (void)prepared;
    }
    return helperRunning;
}

// Removes a file the helper made, or waits for the helper to finish with it.
void settleAbandoned(Slot& slot) {
    for (;;) {
        int state = slot.state.load(std::memory_order_acquire);
        switch (state) {
        case Claimed:
        case Creating:
        case Made:
        case Unnamed:
            slot.state.wait(state);
            continue;
        case DoneUnnamed:
            if (slot.state.compare_exchange_strong(state, Free)) {
                slot.unnamed = {}; // never named: the file goes with its descriptor
                return;
            }
            continue;
        case DoneCopied:
            if (!slot.state.compare_exchange_strong(state, Free)) {
                continue;
            }
            ::unlinkat(slot.targetFd, slot.name, 0); // nothing was there before the copy
            return;
        default:
            if (slot.state.compare_exchange_strong(state, Free)) {
                slot.unnamed = {};
                return;
            }
        }
    }
}

} // namespace

namespace detail {

void removeFilesCopiedAhead() {
    ending.store(true);
    for (Slot& slot : slots) {
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            int state = slot.state.load();
            if (state == Creating && slot.byCaller.load(std::memory_order_relaxed)) {
                // The caller may be the thread this handler interrupted, and then never goes on:
                // its one file in progress stays, as in a copy without a helper.
                break;
            }
            if (state == Creating) {
                // The helper is making this name; a hung file system must not hold the end.
                timespec now{};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                if (now.tv_sec - start.tv_sec > 1) {
                    break;
                }
                continue;
            }
            if ((state == Made || state == DoneCopied) &&
                slot.state.compare_exchange_strong(state, Swept)) {
                ::unlinkat(slot.targetFd, slot.name, 0);
            } else if (state == Made || state == DoneCopied) {
                continue; // changed under the sweep: look again
            }
            break;
        }
    }
}

} // namespace detail

FolderCopy::FolderCopy(const Directory& source, const Directory& target,
                       const std::vector<const std::string*>& names)
    : source_(source), target_(target), names_(names) {
    if (names_.size() < 2 || !helperAvailable() || slotsInUse.exchange(true)) {
        return;
    }
    ahead_ = true;
    for (std::size_t index = 0; index < names_.size() && index < Window; ++index) {
        queue(index);
    }
}

FolderCopy::~FolderCopy() {
    if (!ahead_) {
        return;
    }
    for (Slot& slot : slots) {
        settleAbandoned(slot);
    }
    slotsInUse.store(false);
}

void FolderCopy::queue(std::size_t index) {
    Slot& slot = slots[index % Window];
    const std::string& name = *names_[index];
    if (name.size() > NAME_MAX) {
        slot.state.store(Declined); // no such name exists: the caller's copy says so
        return;
    }
    slot.index.store(index, std::memory_order_relaxed);
    slot.sourceFd = descriptorOf(source_);
    slot.targetFd = descriptorOf(target_);
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(Queued, std::memory_order_release);
    queuedCount.fetch_add(1, std::memory_order_release);
    queuedCount.notify_one();
}

FileCopyResult FolderCopy::copyInOrder(std::size_t index) const {
    return copyFileAt(source_, *names_[index], target_, *names_[index]);
}

FileCopyResult FolderCopy::take(std::size_t index) {
    if (!ahead_) {
        return copyInOrder(index);
    }
    Slot& slot = slots[index % Window];
    FileCopyResult result = FileCopyResult::Copied;
    for (bool settled = false; !settled;) {
        int state = slot.state.load(std::memory_order_acquire);
        switch (state) {
        case Claimed:
        case Creating:
        case Made:
        case Unnamed:
            // The helper has this one: copy a later name meanwhile, and wait only when there
            // is none.
            if (!copyOneAhead(true)) {
                slot.state.wait(state, std::memory_order_acquire);
            }
            break;
        case DoneCopied:
        case DoneFailed:
            if (slot.state.compare_exchange_strong(state, Taken, std::memory_order_acquire)) {
                result = slot.result;
                settled = true;
            }
            break;
        case DoneUnnamed:
            if (slot.state.compare_exchange_strong(state, Taken, std::memory_order_acquire)) {
                if (!detail::replaceWithUnnamed(slot.unnamed, slot.targetFd, *names_[index],
                                                result)) {
                    result = copyInOrder(index);
                }
                settled = true;
            }
            break;
        default: // not begun, declined, or swept away by an ending signal: copied here, in order
            if (slot.state.compare_exchange_strong(state, Taken, std::memory_order_acquire)) {
                result = copyInOrder(index);
                settled = true;
            }
        }
    }
    slot.state.store(Free);
    if (index + Window < names_.size()) {
        queue(index + Window);
    }
    return result;
}

} // namespace platform
