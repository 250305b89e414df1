#pragma once
#include "run/runner.h"

#include <string>
#include <vector>

// Help, Version, DryRun and History only print something and end: no window, no settings.
// Notice is the helper that shows a failure notice (see NoticeSwitch); its values follow the
// switch in `arguments`.
enum class StartMode { Normal, Execute, Edit, Help, Version, DryRun, History, Notice };

struct CommandLine {
    StartMode mode = StartMode::Normal;
    std::string scriptPath;
    // "Batchfile not found!" is due (for -execute the program then ends at once).
    bool scriptNotFound = false;
    // "--exit-status" came first: a run's exit code tells how it ended (see RunExitCode).
    bool exitStatus = false;
    // The arguments without the opt-in switch in front, as the placeholders number them.
    std::vector<std::string> arguments;
    // "--history [N]": the last N runs; "--history --show K": run K of that list. Zero for a
    // number that is missing where one is needed or is not a number.
    std::size_t historyRuns = 0;
    std::size_t historyShow = 0;
};

// Reads the arguments after the program name: "--help" or "-h", "--version", "--dry-run" path,
// "--history" [N] or "--history --show" K,
// a bare existing file, "-execute" path or "-edit" path (switches in any letter case); anything
// else is a normal start. Help and version win over a file of that name ("./--help" runs such a
// file). A leading "--exit-status" is taken off before the rest is read; a file of that name is
// "./--exit-status".
CommandLine ParseCommandLine(std::vector<std::string> arguments);

// The exit code of a command-line run or dry run: 0, or with "--exit-status" 1 when an item
// failed or the run was stopped and 2 when the script could not be found or loaded.
int RunExitCode(const CommandLine& commandLine, RunOutcome outcome);

// True for the starts that only print something (help, version, dry run).
bool PrintsOnly(StartMode mode);

// The text of "--help": how to start the program, the placeholders and where the help pages are
// (`helpFolder` with its contents page; empty when the pages are not installed).
std::string UsageText(const std::string& helpFolder);
// The text of "--version": "Tasklane " and the program's version, one line.
std::string VersionText();
