#include "platform/arguments.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

// The run-time library builds argv in the process's code page, which the program's manifest
// makes UTF-8. A system that ignores the manifest (before Windows 10 1903) gives argv in its
// ANSI code page: the wide command line then says what was typed.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    if (::GetACP() == CP_UTF8) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    return detail::argumentsOfCommandLine(::GetCommandLineW());
}

} // namespace platform
