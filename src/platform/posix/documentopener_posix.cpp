#include "platform/documentopener.h"

#include "platform/process.h"

namespace platform {

static constexpr const char* Opener = "xdg-open";

OpenerCommand openerCommand(const std::string& document) {
    // Without an opener the command keeps its arguments and names no program.
    return {findProgram(Opener), {Opener, document}};
}

std::string openerName() {
    return Opener;
}

bool openWithDesktop(const std::string& document) {
    const OpenerCommand command = openerCommand(document);
    if (command.program.empty()) {
        return false;
    }
    ProcessStart start;
    start.program = command.program;
    start.arguments = command.arguments;
    return startProcess(start).started();
}

// The opener here is a program that takes one path or address (see openerCommand).
bool shellOpensNames() {
    return false;
}

ChildProcess openWithShell(const ShellOpen&) {
    return {};
}

} // namespace platform
