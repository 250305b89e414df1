#pragma once
#include "platform/process.h"

#include <windows.h>

namespace platform::detail {

struct ChildProcessMaker {
    // A started child that owns `process` (which may be null: the shell handed the target to an
    // application that already ran, and there is nothing to wait for).
    static ChildProcess fromHandle(HANDLE process);
};

} // namespace platform::detail
