#pragma once

namespace platform::detail {

// A descriptor that becomes readable when the stop handler fires (for poll()); -1 before the
// handler is installed.
int stopSignalFd();

} // namespace platform::detail
