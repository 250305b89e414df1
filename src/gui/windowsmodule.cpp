// The entry of the windows module, which the program loads only when a display is named.
#include "gui/failurenotifier.h"
#include "gui/qtwindowsystem.h"
#include "gui/toolkitplatform.h"
#include "platform/module.h"
#include "startup/windowsystemfactory.h"

TASKLANE_MODULE_ENTRY WindowSystem* tasklane_create_window_system(int& argc, char** argv,
                                                                  const ProgramContext& program) {
    // Qt would end the program on a platform that cannot start; the run goes headless instead.
    if (!ToolkitPlatformCanStart()) {
        return nullptr;
    }
    return new QtWindowSystem(argc, argv, program);
}

TASKLANE_MODULE_ENTRY int tasklane_show_failure_notice(int& argc, char** argv,
                                                       const ProgramContext& program,
                                                       const FailureNotice& notice) {
    return RunFailureNotifier(argc, argv, program, notice);
}
