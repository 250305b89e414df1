#include "common/consolemessages.h"

#include "common/terminaltext.h"
#include "platform/console.h"

// A name in a message is shown escaped on a terminal (see EscapeControls), as the status lines
// are; a file or pipe gets its bytes.
static void printMessage(const std::string& text) {
    platform::writeStderr(
        "Tasklane: " + (platform::stderrIsTerminal() ? EscapeControls(text) : text) + "\n");
}

void ConsoleMessages::showError(const std::string& text) {
    printMessage(text);
}
void ConsoleMessages::showInformation(const std::string& text) {
    printMessage(text);
}
void ConsoleMessages::showPlain(const std::string& text) {
    printMessage(text);
}
