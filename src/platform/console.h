#pragma once
#include <atomic>
#include <string>
#include <string_view>

namespace platform {

// Both write at once, after any status lines still held back (see writeStdoutLines), so the
// outputs keep the order in which the program wrote them.
void writeStdout(std::string_view text);
void writeStderr(std::string_view text);
bool stderrIsTerminal();
bool stdoutIsTerminal();

// Why the first write to standard output that failed did ("No space left on device"); empty
// while every write went through. Output that is a command's whole purpose (help, version, a
// dry run) is then reported as not written.
std::string stdoutWriteError();

// Whole lines for standard output, each ending in "\n". On a terminal they are written at once.
// To a file or pipe they are held back and written in blocks of whole lines, none larger than a
// pipe takes in one piece, so a reader never sees part of a line: a block goes out when it is
// full, when a line comes a moment after the oldest held one, before anything else is written,
// before another program starts, and at flushStdout(). A first Ctrl+C changes nothing; a
// second one and SIGTERM still write the held lines before the program ends.
void writeStdoutLines(std::string_view lines);
// Writes the lines held back by writeStdoutLines.
void flushStdout();

// The first Ctrl+C (SIGINT) sets *flag; a second one ends the process. SIGTERM ends the process,
// after a run under way has stopped (see setRunUnderWay). A signal that was ignored when the
// program started (a background job, a wrapper) stays ignored.
void installStopHandler(std::atomic<bool>* flag);
// While a run is under way, a first SIGTERM only sets the stop flag, so the run stops as by the
// stop button and leaves nothing half done; endIfTerminated then ends the program by it.
void setRunUnderWay(bool underWay);
// Ends the program by SIGTERM when one came while the run was under way; returns otherwise.
void endIfTerminated();
// Writing to an output whose reader has gone (`tasklane -execute x.tln | head -1`) fails
// instead of ending the program: status lines are a report, not the work. Started programs
// get the default behaviour back.
void keepRunningOnClosedOutput();

} // namespace platform
