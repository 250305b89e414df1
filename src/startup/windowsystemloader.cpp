#include "platform/console.h"
#include "platform/displayprobe.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/module.h"
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

namespace {

bool isSet(const char* name) {
    const auto value = platform::environmentVariable(name);
    return value && !value->empty();
}

// The toolkit ends the program when the X display it is told to use does not answer; a stale
// DISPLAY (a cron job, a closed remote session) should run the script headless instead.
bool displayAnswers() {
    const bool onlyX11 = !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM");
    return !onlyX11 || platform::xDisplayAnswers();
}

} // namespace

std::unique_ptr<WindowSystem> CreateWindowSystem(int& argc, char** argv) {
    if (!platform::displayAvailable()) {
        return nullptr;
    }
    const std::string module = platform::programFolder() + WindowsModuleName;
    if (!platform::isExistingFile(module) || !displayAnswers()) {
        return nullptr;
    }
    std::string error;
    const auto entry = reinterpret_cast<WindowSystemEntry>(
        platform::loadModuleFunction(module, WindowsModuleEntry, error));
    if (entry == nullptr) {
        platform::writeStderr("Tasklane: the windows cannot be loaded (" + error +
                              "); running without them\n");
        return nullptr;
    }
    return std::unique_ptr<WindowSystem>(entry(argc, argv));
}
