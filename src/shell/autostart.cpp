/*
 * Decides whether a script sits in the log-in start folder and hands the autostart entry's path
 * and writing to the platform layer unchanged.
 */
#include "shell/autostart.h"

#include "common/data.h"
#include "common/utilities.h"
#include "platform/paths.h"
#include "platform/shellintegration.h"

bool IsInAutostartFolder(const std::string& scriptPath) {
    // An unset StartupDir matches no script; both folders lose a trailing separator first, so
    // "dir" and "dir/" compare as the same text.
    return !StartupDir.empty() &&
           platform::samePathText(RemoveBackslash(platform::folderPart(scriptPath)),
                                  RemoveBackslash(StartupDir));
}

std::string AutostartEntryPath(const std::string& scriptPath) {
    return platform::autostartEntryPath(scriptPath);
}

ShellResult WriteAutostartEntry(const std::string& scriptPath, const std::string& programPath) {
    return platform::writeAutostartEntry(scriptPath, programPath);
}
