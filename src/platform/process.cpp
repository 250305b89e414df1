// Process helpers made of the layer's own calls only, so they are the same on every system.
#include "platform/process.h"

namespace platform {

std::optional<int> runProgramAndWait(const std::string& name,
                                     const std::vector<std::string>& arguments) {
    ProcessStart start;
    start.program = findProgram(name);
    if (start.program.empty()) {
        return std::nullopt;
    }
    start.arguments.reserve(arguments.size() + 1);
    start.arguments.push_back(name);
    start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
    ChildProcess child = startProcess(start);
    if (!child.started()) {
        return std::nullopt;
    }
    return child.waitForExitCode();
}

} // namespace platform
