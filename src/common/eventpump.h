#pragma once
#include "platform/wait.h"

#include <chrono>
#include <functional>

// Keeps windows alive while the single thread waits.
class EventPump {
  public:
    virtual ~EventPump() = default;
    // Handles every window event that is already waiting, then returns.
    virtual void processPendingEvents() = 0;
    // Blocks until `what` is signalled or `stop()` turns true, handling window events
    // meanwhile, without using processor time. True when it was signalled.
    virtual bool waitSignalled(const platform::Waitable& what,
                               const std::function<bool()>& stop) = 0;
};
