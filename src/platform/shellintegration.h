#pragma once
#include <string>

// What the desktop is told about the program: which program opens script files, and what starts
// a script at log-in.
namespace platform {

// How a change to the desktop's settings ended; `error` is the text for the error box when it
// failed.
struct ShellResult {
    bool ok = true;
    std::string error;
};

// Makes script files (".tln") open through the program at `programPath` for this user, with the
// program's picture from `iconPng` (skipped when empty or unreadable; Windows shows the
// program's own icon): a script opened from the file manager runs, and its "Edit" action loads
// it with -edit. Registering again rewrites what the program owns whole. The first folder or
// key, or file or value, that cannot be written ends the command: "Failed to create key <name>"
// or "Failed to set data for '<name>'"; what was written before stays.
ShellResult registerScriptFileType(const std::string& programPath, const std::string& iconPng);

// The file beside a script in the folder of programs started at log-in that makes the desktop
// run it then; empty where the system runs the script itself through its file type (Windows).
std::string autostartEntryPath(const std::string& scriptPath);
// Writes (or rewrites whole) that file, which runs the script with -execute, and does nothing
// where there is none. Fails with "Failed to set data for '<entry>'" when it cannot be written.
ShellResult writeAutostartEntry(const std::string& scriptPath, const std::string& programPath);

} // namespace platform
