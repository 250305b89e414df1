#pragma once
#include <windows.h>

namespace platform::detail {

// An event that is set when the stop handler fires, so a wait wakes at once; null before the
// handler is installed.
HANDLE stopEvent();

} // namespace platform::detail
