#include "platform/displayprobe.h"

namespace platform {

// There is no Wayland compositor on this system.
bool waylandDisplayAnswers() {
    return false;
}

// Nor an X server.
bool xDisplayAnswers() {
    return false;
}

} // namespace platform
