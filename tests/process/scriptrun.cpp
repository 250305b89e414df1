/*
 * Writes batch scripts and starts the tasklane binary on them for the process tests. Standard
 * error is merged into the output pipe, and the display variables are cleared unless a display
 * name is given. Entries from the caller's env are applied last, so they override any of these
 * settings.
 */
#include "process/scriptrun.h"

#include <fstream>

void writeScript(const std::string& path, const std::vector<ItemFields>& items) {
    std::ofstream(path, std::ios::binary) << scriptTextOf(items);
}

std::unique_ptr<ChildProcess>
startTasklane(const std::string& script, const std::string& display,
              const std::map<std::string, std::optional<std::string>>& env) {
    ChildProcess::Options options;
    options.mergeStderr = true;
    // An empty display name sets DISPLAY to nullopt too, which removes it, so a headless run gets
    // none of the three variables.
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.env["QT_QPA_PLATFORM"] = std::nullopt;
    options.env["DISPLAY"] = display.empty() ? std::nullopt : std::optional<std::string>(display);
    for (const auto& [name, value] : env) {
        options.env[name] = value;
    }
    return std::make_unique<ChildProcess>(TASKLANE_BINARY,
                                          std::vector<std::string>{"-execute", script}, options);
}
