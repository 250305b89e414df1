/*
 * Loads the optional windows module beside the program and calls one of its exported functions:
 * one creates the window system for a start, the other shows a failure notice. Both find the
 * module by WindowsModuleFile in the program's folder.
 */
#include "common/programcontext.h"
#include "platform/console.h"
#include "platform/displayprobe.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/module.h"
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

std::string WindowsModuleFile() {
    return platform::moduleFileName("tasklane-windows");
}

std::unique_ptr<WindowSystem> CreateWindowSystem(int& argc, char** argv) {
    // The cheap check comes first, so a start without a display never touches the module file.
    if (!platform::displayAvailable()) {
        return nullptr;
    }
    const std::string module = platform::programFolder() + WindowsModuleFile();
    if (!platform::isExistingFile(module) || !platform::namedDisplayAnswers()) {
        return nullptr;
    }
    std::string error;
    const auto entry = reinterpret_cast<WindowSystemEntry>(
        platform::loadModuleFunction(module, WindowsModuleEntry, error));
    if (entry == nullptr) {
        // A failed load is reported but is not fatal: the caller then runs on the console.
        platform::writeStderr("Tasklane: the windows cannot be loaded (" + error +
                              "); running without them\n");
        return nullptr;
    }
    // The unique_ptr takes ownership of what the module returns; a null result also means no
    // windows.
    return std::unique_ptr<WindowSystem>(entry(argc, argv, ThisProgram()));
}

int ShowFailureNotice(int& argc, char** argv, const FailureNotice& notice) {
    const std::string module = platform::programFolder() + WindowsModuleFile();
    std::string error;
    // Loading is tried only when the module file exists; otherwise entry stays null and the helper
    // ends with 0.
    const auto entry = platform::isExistingFile(module)
                           ? reinterpret_cast<NoticeEntry>(
                                 platform::loadModuleFunction(module, NoticeModuleEntry, error))
                           : nullptr;
    // The helper runs apart, where nobody reads its standard error: without the module it ends.
    return entry == nullptr ? 0 : entry(argc, argv, ThisProgram(), notice);
}
