#include "platform/shellintegration.h"

#include "platform/win32/text_win32.h"

namespace platform {

// The file type and the log-in start live in the registry and the Startup folder here, which
// is the next step of this layer.
static constexpr const char* FileType = "Registering the script file type";
static constexpr const char* Autostart = "Starting a script at log-in";

ShellResult registerScriptFileType(const std::string&, const std::string&) {
    detail::notAvailableYet(FileType);
}

std::string autostartEntryPath(const std::string&) {
    detail::notAvailableYet(Autostart);
}

ShellResult writeAutostartEntry(const std::string&, const std::string&) {
    detail::notAvailableYet(Autostart);
}

} // namespace platform
