#include "startup/startup.h"
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

int main(int argc, char** argv) {
    // Help and version are printed before any window system is looked for.
    if (const auto exitCode = AnswerInformationRequest(argc, argv)) {
        return *exitCode;
    }
    if (const auto notice = FailureNoticeRequest(argc, argv)) {
        return ShowFailureNotice(argc, argv, *notice);
    }
    const auto windows = CreateWindowSystem(argc, argv);
    return RunTasklane(argc, argv, windows.get());
}
