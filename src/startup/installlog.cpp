/*
 * Builds the uninstaller log entries for the program's settings file and its registry values, then
 * appends each entry as one text to the log in ProgramDir.
 */
#include "startup/installlog.h"

#include "common/data.h"
#include "common/utilities.h"

std::vector<std::string> InstallLogTexts(const std::string& programDir) {
    const std::string& dir = programDir;
    // dir0 is the folder without its trailing separator, used where the value is the folder
    // itself; dir is used where a file name follows.
    const std::string dir0 = RemoveBackslash(programDir);
    const std::string ownKey = "RegDB Key: Software\\Quillmark Systems\\Tasklane.exe\r\n";
    const std::string pathsKey =
        "RegDB Key: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\r\n";
    return {
        "File Copy: " + dir + "Tasklane.ini",
        ownKey + "RegDB Val: " + dir0 + "\r\nRegDB Name: Path\r\nRegDB Root: 1",
        ownKey + "RegDB Val:  " + dir + "Tasklane.exe\r\nRegDB Name: \r\nRegDB Root: 1",
        pathsKey + "RegDB Val:  " + dir + "Tasklane.exe\r\nRegDB Name: \r\nRegDB Root: 2",
        pathsKey + "RegDB Val:  " + dir0 + "\r\nRegDB Name: Path\r\nRegDB Root: 2",
    };
}

void ExtendInstallLog() {
    const std::string log = ProgramDir + "Uninstall/Install.log";
    for (const std::string& text : InstallLogTexts(ProgramDir)) {
        AppendLineToFile(log, text);
    }
}
