#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A helper program started apart from this one: in a session of its own, so that no terminal's
// Ctrl+C or hang-up reaches it, with nothing of ours open in it but the descriptors named here.
struct SessionProgram {
    std::string program;                // the file to execute
    std::vector<std::string> arguments; // the whole argument vector, the program's name first
    int input = -1;                     // its standard input; -1: /dev/null
    int errors = -1;                    // its standard error; -1: /dev/null
    int channel = -1;                   // handed over as descriptor 3; -1: none
};

// Starts the program and hands it to the system at once (it is never our child, so it leaves
// no zombie here and outlives this program). False, with the reason in `error`, when it could
// not be executed.
bool startDetached(const SessionProgram& start, std::string& error);

// Runs the program as our child and waits up to `timeoutMs` for it to end. Its exit code;
// nothing, with the reason in `error`, when it could not be executed or did not end in time
// (it is then killed).
std::optional<int> runInOwnSession(const SessionProgram& start, int timeoutMs, std::string& error);

} // namespace platform
