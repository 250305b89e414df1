#include "process/scriptrun.h"

#include <fstream>

void writeScript(const std::string& path, const std::vector<ScriptItem>& items) {
    std::ofstream out(path, std::ios::binary);
    out << "Tasklane 3.0\r\n";
    const auto flag = [](bool set) { return set ? "X" : ""; };
    for (const ScriptItem& item : items) {
        // Name ("Run" has no command word), working folder, parameter, delay, max, min, wait,
        // priority.
        out << (item.command == "Run" ? "" : item.command + ' ') << item.fileName << "\r\n\r\n"
            << item.parameter << "\r\n0\r\n"
            << flag(item.max) << "\r\n"
            << flag(item.min) << "\r\n"
            << flag(item.wait) << "\r\nNormal\r\n";
    }
}

std::unique_ptr<ChildProcess>
startTasklane(const std::string& script, const std::string& display,
              const std::map<std::string, std::optional<std::string>>& env) {
    ChildProcess::Options options;
    options.mergeStderr = true;
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.env["QT_QPA_PLATFORM"] = std::nullopt;
    options.env["DISPLAY"] = display.empty() ? std::nullopt : std::optional<std::string>(display);
    for (const auto& [name, value] : env) {
        options.env[name] = value;
    }
    return std::make_unique<ChildProcess>(TASKLANE_BINARY,
                                          std::vector<std::string>{"-execute", script}, options);
}
