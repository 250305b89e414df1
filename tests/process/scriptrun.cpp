#include "process/scriptrun.h"

#include <fstream>

void writeScript(const std::string& path, const std::vector<ScriptItem>& items) {
    std::ofstream out(path, std::ios::binary);
    out << "Tasklane 3.0\r\n";
    for (const ScriptItem& item : items) {
        // Name, working folder, parameter, delay, max, min, wait, priority.
        out << item.command << ' ' << item.fileName << "\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n";
    }
}

std::unique_ptr<ChildProcess> startTasklane(const std::string& script, const std::string& display) {
    ChildProcess::Options options;
    options.mergeStderr = true;
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.env["QT_QPA_PLATFORM"] = std::nullopt;
    options.env["DISPLAY"] = display.empty() ? std::nullopt : std::optional<std::string>(display);
    return std::make_unique<ChildProcess>(TASKLANE_BINARY,
                                          std::vector<std::string>{"-execute", script}, options);
}
