#pragma once
#include "common/eventpump.h"

// Without windows there are no events; waits sleep in poll() and wake on Ctrl+C.
class ConsolePump final : public EventPump {
  public:
    void processPendingEvents() override {}
    bool waitReadable(int fd, const std::function<bool()>& stop) override;
};
