#pragma once
#include <string>
#include <vector>

enum class StartMode { Normal, Execute, Edit };

struct CommandLine {
    StartMode mode = StartMode::Normal;
    std::string scriptPath;
    // "Batchfile not found!" is due (for -execute the program then ends at once).
    bool scriptNotFound = false;
};

// Reads the arguments after the program name: a bare existing file, "-execute" path or
// "-edit" path (switches in any letter case); anything else is a normal start.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
