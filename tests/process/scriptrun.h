#pragma once
#include "process/childprocess.h"

#include <memory>
#include <string>
#include <vector>

// One item of a script: its command word and file name; the other fields stay empty.
struct ScriptItem {
    std::string command; // "Kill Process", "Text to Clipboard", ...
    std::string fileName;
};

// Writes a script file with these items.
void writeScript(const std::string& path, const std::vector<ScriptItem>& items);

// `tasklane -execute script` with its standard output and error in one pipe. Without a display
// name it runs headless (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).
std::unique_ptr<ChildProcess> startTasklane(const std::string& script, const std::string& display);
