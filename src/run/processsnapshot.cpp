#include "run/processsnapshot.h"

#include "common/textlines.h"
#include "platform/platform.h"

bool ProcessSnapshot::take() {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::listProcesses(processes, true)) {
        return false;
    }
    byName_.clear();
    const std::uint32_t self = platform::currentProcessId();
    for (platform::ProcessEntry& process : processes) {
        // The running program is never its own match, as in MatchingProcesses.
        if (process.pid != self) {
            const std::string key = asciiLower(platform::filePart(process.name));
            byName_[key].push_back(std::move(process)); // stays in ascending id order
        }
    }
    return true;
}

std::vector<platform::ProcessEntry> ProcessSnapshot::named(const std::string& fileName) const {
    if (fileName.empty()) {
        return {}; // no name names no process, whatever /proc holds
    }
    const auto found = byName_.find(asciiLower(fileName));
    return found == byName_.end() ? std::vector<platform::ProcessEntry>{} : found->second;
}
