#include "common/stopcheck.h"

#include "common/data.h"
#include "common/eventpump.h"
#include "platform/clock.h"

#include <cstdint>

namespace {

// Often enough that a click is answered at once, seldom enough that handling events costs the
// work nothing measurable.
constexpr std::uint32_t PumpIntervalMs = 20;

std::uint32_t lastPump = 0;

} // namespace

bool StopCheck() {
    if (Pump != nullptr) {
        const std::uint32_t now = platform::tickCount();
        if (static_cast<std::uint32_t>(now - lastPump) >= PumpIntervalMs) {
            lastPump = now;
            Pump->processPendingEvents();
        }
    }
    return StopRequested.load();
}
