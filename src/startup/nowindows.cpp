/*
 * Builds without a windows module: the window system is always null, so callers fall back to the
 * console.
 */
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

std::unique_ptr<WindowSystem> CreateWindowSystem(int&, char**) {
    return nullptr;
}
