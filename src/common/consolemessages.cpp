#include "common/consolemessages.h"

#include "platform/console.h"

static void printMessage(const std::string& text) {
    platform::writeStderr("Tasklane: " + text + "\n");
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
