#pragma once
#include "support/batchitems.h"
#include "support/childprocess.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Writes a script file with these items.
void writeScript(const std::string& path, const std::vector<ItemFields>& items);

// `tasklane -execute script` with its standard output and error in one pipe. Without a display
// name it runs headless (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM). `env` changes its
// environment further (nullopt removes a variable).
std::unique_ptr<ChildProcess>
startTasklane(const std::string& script, const std::string& display,
              const std::map<std::string, std::optional<std::string>>& env = {});
