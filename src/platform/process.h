#pragma once
#include "platform/wait.h"
#include "platform/windowstate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace detail {
struct ChildProcessMaker; // the system layer's own ways to make one
} // namespace detail

enum class ProcessPriority { Normal, Idle, High, RealTime };

// What to start. The program is run directly, never through a shell.
struct ProcessStart {
    std::string program;                // the file to execute
    std::vector<std::string> arguments; // the whole argument vector, the program's name first
    // Windows hands a program one command line, which the program splits itself: when not empty,
    // the command line as it is, and `arguments` past the name are not used. POSIX systems pass
    // the argument vector and ignore it.
    std::string commandLine;
    std::string workingDir; // empty: the current folder is inherited
    ProcessPriority priority = ProcessPriority::Normal;
    // How its first window should appear (see showFirstWindowAs).
    WindowState windowState = WindowState::Default;
};

// A regular file (links followed) that carries an execute permission bit.
bool isProgramFile(const std::string& path);

// The program file a name stands for: a name holding a separator is a path (relative ones
// start from the current folder), a bare name is looked up in PATH. Empty when it names no
// program file. On Windows only a name ending in ".exe" names a program here: every other name
// is the shell's to open (see shellOpensNames).
std::string findProgram(const std::string& name);

// The command line a Run item gives its program where the system passes one (Windows): the
// program's name quoted, a blank, the parameter text as written, with blanks and control
// characters removed at both ends. Empty where a program gets an argument vector instead (POSIX
// systems): there the text is split into words.
std::string runCommandLine(const std::string& name, const std::string& parameterText);

// The path made absolute against the current folder, without resolving links.
std::string absolutePath(const std::string& path);

// A started child process. One that is dropped before it was reaped is reaped in the background
// when it ends, so it never stays behind as a zombie.
class ChildProcess {
  public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    // Signalled when the process has ended, for as long as this object holds it; not valid when
    // the system offers nothing to wait on (waitForExitCode still blocks until the end).
    Waitable endWaitable() const;
    // The exit code (128 + signal for a process a signal ended) once the process has ended;
    // nothing while it still runs. Never blocks.
    std::optional<int> exitCodeIfEnded();
    // Blocks until the process ends and returns its exit code.
    int waitForExitCode();
    // The signal that ended the process, once it has ended by one; 0 otherwise.
    int endingSignal() const;

  private:
    friend ChildProcess startProcess(const ProcessStart& start);
    friend struct detail::ChildProcessMaker;
    struct State;
    std::unique_ptr<State> state_;
};

// Starts the program with the priority applied before it runs. Not started() when the
// working folder or the program could not be entered or executed.
ChildProcess startProcess(const ProcessStart& start);

// Runs a program (a bare name is looked up in PATH) with the arguments that follow its name,
// and waits for it to end. Its exit code; nothing when there is no such program or it could not
// be started.
std::optional<int> runProgramAndWait(const std::string& name,
                                     const std::vector<std::string>& arguments);

} // namespace platform
