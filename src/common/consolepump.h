#pragma once
#include "common/eventpump.h"

// Without windows there are no events; waits sleep in the system's wait and wake on Ctrl+C.
class ConsolePump final : public EventPump {
  public:
    void processPendingEvents() override {}
    bool waitSignalled(const platform::Waitable& what, const std::function<bool()>& stop) override;
};
