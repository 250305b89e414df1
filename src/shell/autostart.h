#pragma once
#include "shell/filetype.h"

#include <string>

// True when the script lies directly in the folder of programs started at log-in (StartupDir).
bool IsInAutostartFolder(const std::string& scriptPath);

// The file beside the script that makes the desktop start it at log-in. It is named after the
// script's whole file name ("nightly.tln" gets "nightly.tln.desktop" here), so it can never
// replace the entry of another program that shares the script's base name. Empty on Windows,
// which runs a script in the Startup folder through its file type.
std::string AutostartEntryPath(const std::string& scriptPath);

// Writes (or rewrites whole) the entry that runs the script with -execute at log-in; nothing
// where there is no entry. Fails with "Failed to set data for '<entry>'" when the entry cannot be
// written.
ShellResult WriteAutostartEntry(const std::string& scriptPath, const std::string& programPath);
