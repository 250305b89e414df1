#pragma once
#include <atomic>
#include <string_view>

namespace platform {

void writeStdout(std::string_view text);
void writeStderr(std::string_view text);
bool stderrIsTerminal();

// The first Ctrl+C (SIGINT) sets *flag; a second one ends the process.
void installStopHandler(std::atomic<bool>* flag);
// Writing to an output whose reader has gone (`tasklane -execute x.tln | head -1`) fails
// instead of ending the program: status lines are a report, not the work. Started programs
// get the default behaviour back.
void keepRunningOnClosedOutput();

// A descriptor that becomes readable when the stop handler fires (for poll()); -1 before the
// handler is installed.
int stopSignalFd();

} // namespace platform
