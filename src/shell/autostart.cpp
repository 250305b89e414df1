#include "shell/autostart.h"

#include "common/data.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

bool IsInAutostartFolder(const std::string& scriptPath) {
    return !StartupDir.empty() &&
           platform::samePathText(RemoveBackslash(platform::folderPart(scriptPath)),
                                  RemoveBackslash(StartupDir));
}

std::string AutostartEntryPath(const std::string& scriptPath) {
    return scriptPath + ".desktop";
}

ShellResult WriteAutostartEntry(const std::string& scriptPath, const std::string& programPath) {
    // The session starts entries from the home folder: both paths must stand on their own.
    const std::string script = platform::absolutePath(scriptPath);
    const std::string program = platform::absolutePath(programPath);
    std::string name = platform::filePart(script);
    if (name.size() > 4 && equalsIgnoreAsciiCase(name.substr(name.size() - 4), ".tln")) {
        name.resize(name.size() - 4);
    }
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" +
                              DesktopStringValue(name) +
                              "\n"
                              "Comment=Tasklane script run at log-in\n"
                              "Icon=tasklane\n"
                              "Exec=" +
                              DesktopExecArgument(program) + " -execute " +
                              DesktopExecArgument(script) +
                              "\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    const std::string path = AutostartEntryPath(scriptPath);
    if (platform::replaceFileAtomically(path, entry) != 0) {
        return {false, "Failed to set data for '" + path + "'"};
    }
    return {};
}
