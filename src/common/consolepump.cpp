#include "common/consolepump.h"

#include "platform/wait.h"

bool ConsolePump::waitReadable(int fd, const std::function<bool()>& stop) {
    return platform::waitReadableOrStop(fd, stop);
}
