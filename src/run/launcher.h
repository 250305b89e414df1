#pragma once
#include <string>
#include <vector>

// Exit code reported for a program that is still running.
inline constexpr int StillActive = 259;

// What a "Run" item starts: a program with its whole argument vector (or, where the system
// passes one, its command line), or the desktop's opener with the document, folder or address.
struct LaunchPlan {
    std::string program;                // the file executed; empty when nothing can start
    std::vector<std::string> arguments; // the whole argument vector, the program's name first
    std::string commandLine;            // see platform::runCommandLine; empty where unused
    bool desktopOpener = false;         // the target is opened, not run
    bool throughShell = false; // the system's shell opens arguments.back() (no program here)

    bool startsSomething() const { return throughShell || !program.empty(); }
};

// What LaunchProgram would start for this target and parameter text, found now.
LaunchPlan PlanLaunch(const std::string& FileName, const std::string& Parameter);

// How a started program ended, as far as it is known.
struct LaunchResult {
    int code = -1;  // as LaunchProgram returns it
    int signal = 0; // the signal that ended a waited program; 0 when none did
};

// LaunchProgram, telling a program a signal ended from one that exited with 128 + that number.
LaunchResult Launch(const std::string& FileName, const std::string& WorkingDir,
                    const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                    bool Wait);

// Starts a program or opens a document. Returns -1 when nothing started, the exit code after a
// completed wait, StillActive while the program still runs, 128 + signal when a signal ended it.
int LaunchProgram(const std::string& FileName, const std::string& WorkingDir,
                  const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                  bool Wait);

// Opens a document, folder or address with the desktop's opener, never as a program; false when
// nothing could be started. The opener is not waited for.
bool OpenWithDesktop(const std::string& target);
