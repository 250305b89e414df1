#pragma once
// Whether a thread of this process sleeps in poll(), as /proc tells: the sign a test waits for
// before it acts "during" a wait, instead of guessing how long the way there takes.
#include "support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

inline constexpr long PollCalls[] = {
    SYS_ppoll,
#ifdef SYS_poll
    SYS_poll,
#endif
};

inline pid_t currentThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The file holds the number of the call the thread sleeps in, or "running".
inline bool threadSleepsInPoll(pid_t thread) {
    const std::string text = readFile("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return std::sscanf(text.c_str(), "%ld", &number) == 1 &&
           std::find(std::begin(PollCalls), std::end(PollCalls), number) != std::end(PollCalls);
}

// Polls until the thread sleeps in poll(); false after `limit`.
inline bool eventuallySleepsInPoll(pid_t thread,
                                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!threadSleepsInPoll(thread)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
