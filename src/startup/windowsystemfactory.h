#pragma once
#include <memory>
#include <string>

class WindowSystem;
struct ProgramContext;

// The file of the windows module, beside the program, as this system names it. Built only with
// the Qt windows.
std::string WindowsModuleFile();
// The function the windows module exports: creates the windows for this start, or returns null
// when the toolkit has no platform it can start (a display that does not answer, a platform
// that is not installed).
inline constexpr const char* WindowsModuleEntry = "tasklane_create_window_system";
// The program's state reaches the windows through `program` (see ProgramContext).
using WindowSystemEntry = WindowSystem* (*)(int& argc, char** argv, const ProgramContext& program);

// The windows for this start: null when no display answers, the toolkit cannot start on it or no
// windows module is installed.
// The toolkit is loaded only then, so a run without a display never pays for it.
std::unique_ptr<WindowSystem> CreateWindowSystem(int& argc, char** argv);
