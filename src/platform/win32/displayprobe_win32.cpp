#include "platform/displayprobe.h"

namespace platform {

// The system's own window system, which is always there.
std::vector<std::string> defaultToolkitPlatforms() {
    return {"windows"};
}

bool toolkitPlatformDisplayAnswers(const std::string&) {
    return true;
}

bool namedDisplayAnswers() {
    return true;
}

// There is no Wayland compositor on this system.
bool waylandDisplayAnswers() {
    return false;
}

// Nor an X server.
bool xDisplayAnswers() {
    return false;
}

} // namespace platform
