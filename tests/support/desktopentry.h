#pragma once
#include <string>

// The desktop entry an installation puts into the menu and a user's registration writes, with
// the program given as it appears in the Exec lines. A script opened with it is a bare path,
// which runs it; started from the menu without one, the program opens the editor.
inline std::string expectedDesktopEntry(const std::string& execProgram) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tasklane\n"
           "GenericName=Batch runner\n"
           "Comment=Build batches of system actions and run them\n"
           "Icon=tasklane\n"
           "Exec=" +
           execProgram +
           " %f\n"
           "Terminal=false\n"
           "Categories=Utility;\n"
           "Keywords=batch;script;automation;\n"
           "MimeType=application/x-tasklane-script;\n"
           "Actions=Edit;\n"
           "\n"
           "[Desktop Action Edit]\n"
           "Name=Edit\n"
           "Exec=" +
           execProgram + " -edit %f\n";
}
