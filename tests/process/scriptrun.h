#pragma once
#include "process/childprocess.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One item of a script: its command word and file name; the other fields stay empty unless
// given.
struct ScriptItem {
    std::string command; // "Run", "Kill Process", "Text to Clipboard", ...
    std::string fileName;
    std::string parameter;
    bool max = false;
    bool min = false;
    bool wait = false;
};

// Writes a script file with these items.
void writeScript(const std::string& path, const std::vector<ScriptItem>& items);

// `tasklane -execute script` with its standard output and error in one pipe. Without a display
// name it runs headless (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM). `env` changes its
// environment further (nullopt removes a variable).
std::unique_ptr<ChildProcess>
startTasklane(const std::string& script, const std::string& display,
              const std::map<std::string, std::optional<std::string>>& env = {});
