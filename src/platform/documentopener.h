#pragma once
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

} // namespace platform
