#pragma once
#include <string>
#include <vector>

// Help, Version and DryRun only print something and end: no window, no settings.
enum class StartMode { Normal, Execute, Edit, Help, Version, DryRun };

struct CommandLine {
    StartMode mode = StartMode::Normal;
    std::string scriptPath;
    // "Batchfile not found!" is due (for -execute the program then ends at once).
    bool scriptNotFound = false;
};

// Reads the arguments after the program name: "--help" or "-h", "--version", "--dry-run" path,
// a bare existing file, "-execute" path or "-edit" path (switches in any letter case); anything
// else is a normal start. Help and version win over a file of that name ("./--help" runs such a
// file).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// True for the starts that only print something (help, version, dry run).
bool PrintsOnly(StartMode mode);

// The text of "--help": how to start the program, the placeholders and where the help pages are
// (`helpFolder` with its contents page; empty when the pages are not installed).
std::string UsageText(const std::string& helpFolder);
// The text of "--version": "Tasklane " and the program's version, one line.
std::string VersionText();
