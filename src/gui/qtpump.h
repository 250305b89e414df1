#pragma once
#include "common/eventpump.h"

// Waits through the Qt event loop, so the windows stay alive.
class QtPump final : public EventPump {
  public:
    void processPendingEvents() override;
    bool waitSignalled(const platform::Waitable& what, const std::function<bool()>& stop) override;
};
