#pragma once
#include "platform/shellintegration.h"

#include <string>

// How a shell command ended; `error` is the text for the error box when it failed.
using ShellResult = platform::ShellResult;

// Makes ".tln" files open through the program at `programPath` for this user, with the program
// icon copied from `iconPng` (skipped when empty or unreadable): a script opened from the file
// manager runs, started from the menu the program opens the editor, and the "Edit" action loads
// a script with -edit. The first folder or file that cannot be written ends the command:
// "Failed to create key <folder>" or "Failed to set data for '<file>'"; what was written before
// stays.
ShellResult RegisterScriptFileType(const std::string& programPath, const std::string& iconPng);
