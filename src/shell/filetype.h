#pragma once
#include <string>

// How a shell command ended; `error` is the text for the error box when it failed.
struct ShellResult {
    bool ok = true;
    std::string error;
};

inline constexpr const char* ScriptMimeType = "application/x-tasklane-script";
inline constexpr const char* ScriptDesktopEntryName = "tasklane.desktop";

// Makes ".tln" files open through the program at `programPath` for this user: a MIME package
// ("*.tln" is application/x-tasklane-script), the desktop entry an installation puts into the
// menu, naming this program (it runs a script given to it, opens the editor without one, and its
// "Edit" action loads a script with -edit), the program icon copied from `iconPng` (skipped when
// empty or unreadable), and the entry as the type's default in mimeapps.list; then the
// desktop's MIME and application caches are refreshed where their tools are installed.
// Everything lives under $XDG_DATA_HOME and $XDG_CONFIG_HOME. The package, the entry and the
// icon are rewritten whole; mimeapps.list changes in that one key only. The first folder or file
// that cannot be written ends the command: "Failed to create key <folder>" or
// "Failed to set data for '<file>'"; what was written before stays.
ShellResult RegisterScriptFileType(const std::string& programPath, const std::string& iconPng);

// One argument of a desktop entry's Exec key, as it goes into the file: quoted and escaped where
// it holds a character that has a meaning there, '%' doubled, then escaped as a string value.
std::string DesktopExecArgument(const std::string& argument);
// A text as a desktop entry's string value (backslashes and line ends escaped).
std::string DesktopStringValue(const std::string& text);
