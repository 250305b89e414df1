/*
 * Passes each wait, with its stop test, straight to the platform's wait.
 */
#include "common/consolepump.h"

#include "platform/wait.h"

bool ConsolePump::waitSignalled(const platform::Waitable& what, const std::function<bool()>& stop) {
    return platform::waitSignalledOrStop(what, stop);
}
