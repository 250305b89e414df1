#pragma once
#include <functional>

namespace platform {

// Sleeps until `fd` is readable or the stop handler fires and `stop()` is true. True when the
// descriptor became readable.
bool waitReadableOrStop(int fd, const std::function<bool()>& stop);

} // namespace platform
