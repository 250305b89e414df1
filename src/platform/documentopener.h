#pragma once
#include "platform/process.h"
#include "platform/windowstate.h"

#include <string>
#include <vector>

// The desktop's own way to open a document, folder or address with the application the user
// chose for its type.
namespace platform {

// How the opener is started for one document.
struct OpenerCommand {
    std::string program;                // the opener's program file; empty when none is installed
    std::vector<std::string> arguments; // its whole argument vector, its name first, the document
                                        // last
};

// The opener's command for one document (an absolute path or an address).
OpenerCommand openerCommand(const std::string& document);
// The opener as the user knows it, for a message that it is missing.
std::string openerName();
// Opens the document without waiting for the application; false when nothing could be started.
bool openWithDesktop(const std::string& document);

// A Run item's target handed to the system's shell (see shellOpensNames).
struct ShellOpen {
    std::string target;     // as the item names it
    std::string parameters; // for the application that opens it, as written
    std::string workingDir; // empty: this program's current folder
    WindowState windowState = WindowState::Default;
};

// True where the system's shell opens a Run item's target itself (Windows): any name as it is
// written (a document, a folder, an address, a program named without its extension), with the
// parameter text. Elsewhere the opener is a program (openerCommand) that takes one existing path
// or address.
bool shellOpensNames();
// Opens the target through the shell where shellOpensNames(); not started() elsewhere or when
// the shell could not open it. A started one has no endWaitable() when the shell handed the
// target to an application that already ran: it counts as ended with exit code 0.
ChildProcess openWithShell(const ShellOpen& open);

} // namespace platform
