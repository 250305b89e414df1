#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts the helper that shows a desktop notification: `arguments` (the program first) run apart
// from this program, in a session of its own with its standard streams on the null device, never
// our child, so it may outlive us; returns at once. Only where a desktop session's message bus is
// named for this process (DBUS_SESSION_BUS_ADDRESS, or the "bus" socket in XDG_RUNTIME_DIR), where
// the notification service would answer; false otherwise, and on Windows, which has no such bus.
bool startNoticeHelper(const std::vector<std::string>& arguments);

} // namespace platform
