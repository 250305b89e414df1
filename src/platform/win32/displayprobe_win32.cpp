#include "platform/displayprobe.h"

namespace platform {

// There is no Wayland compositor on this system.
bool waylandDisplayAnswers() {
    return false;
}

} // namespace platform
