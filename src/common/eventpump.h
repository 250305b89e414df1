#pragma once
#include <chrono>
#include <functional>

// Keeps windows alive while the single thread waits.
class EventPump {
  public:
    virtual ~EventPump() = default;
    // Handles every window event that is already waiting, then returns.
    virtual void processPendingEvents() = 0;
    // Blocks until `fd` becomes readable or `stop()` turns true, handling window events
    // meanwhile, without using processor time. True when the descriptor became readable.
    virtual bool waitReadable(int fd, const std::function<bool()>& stop) = 0;
};
