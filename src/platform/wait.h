#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// Something a thread can sleep on until the system signals it: a started program's end, for
// one. It names the system's object (a descriptor that becomes readable, or a handle that
// becomes signalled) without owning it: the object it came from keeps that open while it lives.
class Waitable {
  public:
    Waitable() = default;
    // `system` is a descriptor on POSIX systems and a handle on Windows.
    static Waitable ofSystemObject(std::intptr_t system) { return Waitable(system); }

    bool valid() const { return system_ != None; }
    // The descriptor or handle, for an event loop that watches it (see the windows' pump).
    std::intptr_t systemObject() const { return system_; }

  private:
    static constexpr std::intptr_t None = -1;
    explicit Waitable(std::intptr_t system) : system_(system) {}
    std::intptr_t system_ = None;
};

// Sleeps until `what` is signalled or the stop handler fires and `stop()` is true. True when
// `what` was signalled; false at once for an invalid one.
bool waitSignalledOrStop(const Waitable& what, const std::function<bool()>& stop);

} // namespace platform
