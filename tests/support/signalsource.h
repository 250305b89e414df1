#pragma once
// A system object a test signals by hand, to wait on as the program waits on a started
// program's end: a pipe's reading end on POSIX systems, an event on Windows.
#include "platform/wait.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

class SignalSource {
  public:
    SignalSource() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~SignalSource() { ::CloseHandle(event_); }
    SignalSource(const SignalSource&) = delete;
    SignalSource& operator=(const SignalSource&) = delete;

    bool valid() const { return event_ != nullptr; }
    platform::Waitable waitable() const {
        return platform::Waitable::ofSystemObject(reinterpret_cast<std::intptr_t>(event_));
    }
    void signal() { ::SetEvent(event_); }

  private:
    HANDLE event_;
};
#else
#include <unistd.h>

class SignalSource {
  public:
    SignalSource() {
        if (::pipe(fds_) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~SignalSource() {
        for (const int fd : fds_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    SignalSource(const SignalSource&) = delete;
    SignalSource& operator=(const SignalSource&) = delete;

    bool valid() const { return fds_[0] >= 0; }
    platform::Waitable waitable() const { return platform::Waitable::ofSystemObject(fds_[0]); }
    void signal() { [[maybe_unused]] const auto n = ::write(fds_[1], "x", 1); }

  private:
    int fds_[2] = {-1, -1};
};
#endif
