#pragma once
#include <memory>
#include <string>

class WindowSystem;
struct FailureNotice;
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

// The function of the windows module that shows a failure notice on the desktop and waits for
// the user's answer (see NoticeSwitch).
inline constexpr const char* NoticeModuleEntry = "tasklane_show_failure_notice";
using NoticeEntry = int (*)(int& argc, char** argv, const ProgramContext& program,
                            const FailureNotice& notice);

// Shows the notice through the windows module; its exit code, 0 also when no module is there.
int ShowFailureNotice(int& argc, char** argv, const FailureNotice& notice);
