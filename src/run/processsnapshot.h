#pragma once
#include "platform/processes.h"

#include <string>
#include <unordered_map>
#include <vector>

// The running processes read once, looked up by file name as "End Process" and "Kill Process"
// match them (see MatchingProcesses): a preview of many such items reads the list one time.
class ProcessSnapshot {
  public:
    // Reads the process list; false when it cannot be read.
    bool take();
    // The processes named `fileName` (ASCII case ignored) in ascending id order, without the
    // running program itself.
    std::vector<platform::ProcessEntry> named(const std::string& fileName) const;

  private:
    std::unordered_map<std::string, std::vector<platform::ProcessEntry>> byName_;
};
