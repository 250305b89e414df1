#include "platform/wait.h"

#include "platform/win32/text_win32.h"

namespace platform {

// Waiting for a started program comes with starting programs on this system.
bool waitReadableOrStop(int, const std::function<bool()>&) {
    detail::notAvailableYet("Waiting for a started program");
}

} // namespace platform
