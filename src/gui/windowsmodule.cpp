// The entry of the windows module, which the program loads only when a display is there.
#include "gui/qtwindowsystem.h"
#include "startup/windowsystemfactory.h"

extern "C" __attribute__((visibility("default"))) WindowSystem*
tasklane_create_window_system(int& argc, char** argv) {
    return new QtWindowSystem(argc, argv);
}
