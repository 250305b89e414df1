#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

// The Qt windows are not built yet; every start uses the console.
std::unique_ptr<WindowSystem> CreateWindowSystem(int&, char**) { return nullptr; }
