#include "startup/startup.h"

#include "common/consolemessages.h"
#include "common/consolepump.h"
#include "common/data.h"
#include "common/messagesink.h"
#include "platform/platform.h"
#include "run/consoleprogress.h"
#include "run/preview.h"
#include "run/progress.h"
#include "run/runner.h"
#include "script/batchdocument.h"
#include "settings/registry.h"
#include "shell/helppages.h"
#include "startup/commandline.h"
#include "startup/windowsystem.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void findFolders() {
    ProgramDir = platform::programFolder();
    DesktopDir = Reg_GetSpecialFolder(16);
    StartupDir = Reg_GetSpecialFolder(7);
}

// The path made absolute against the current folder, without "." and doubled separators: the
// editor shows and remembers the script under one name, wherever the program was started.
std::string fullScriptPath(const std::string& path) {
    const std::string absolute = platform::absolutePath(path);
    std::string full;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        const std::size_t end = std::min(absolute.find('/', start), absolute.size());
        const std::string_view part(absolute.data() + start, end - start);
        if (!part.empty() && part != ".") {
            full += '/';
            full += part;
        }
        start = end + 1;
    }
    return full.empty() ? std::string("/") : full;
}

RunOutcome runScript(const std::string& path) {
    data_GetMem();
    BatchDocument batch;
    return Execute(batch, path);
}

void startEditor(WindowSystem* windows, const std::string& path) {
    if (windows == nullptr || !windows->runEditor(path)) {
        platform::writeStderr("Tasklane: the editor needs a display; to run a script without "
                              "one, use: tasklane -execute <script.tln>\n");
    }
}

// Prints what a run of the script would do now, changing nothing; messages go to standard error
// even where a display is, since the answer is text.
RunOutcome previewScript(const CommandLine& commandLine) {
    static ConsoleMessages consoleMessages;
    Messages = &consoleMessages;
    if (commandLine.scriptNotFound) {
        Messages->showPlain("Batchfile not found!");
        return RunOutcome::NotLoaded;
    }
    platform::adoptUserLocale(); // the month and day names of the date tokens
    ProgramDir = platform::programFolder();
    Reg_init(); // the Program Files folder; the settings file is never written
    BatchDocument batch;
    batch.CurrentFile = commandLine.scriptPath;
    batch.LoadBatchFile();
    if (batch.CurrentFile.empty()) {
        return RunOutcome::NotLoaded;
    }
    platform::writeStdout(PreviewText(PreviewBatch(batch.items(), commandLine.arguments)));
    platform::flushStdout();
    return RunOutcome::Succeeded;
}

} // namespace

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
    const CommandLine commandLine = ParseCommandLine(argumentsOf(argc, argv));
    const StartMode mode = commandLine.mode;
    if (!PrintsOnly(mode)) {
        return std::nullopt;
    }
    if (mode == StartMode::DryRun) {
        return RunExitCode(commandLine, previewScript(commandLine));
    }
    if (mode == StartMode::Version) {
        platform::writeStdout(VersionText());
        return 0;
    }
    // Only the program's folder: the help pages are found from it.
    ProgramDir = platform::programFolder();
    platform::writeStdout(UsageText(HelpFolder()));
    return 0;
}

int RunTasklane(int argc, char** argv, WindowSystem* windows) {
    if (const auto exitCode = AnswerInformationRequest(argc, argv)) {
        return *exitCode;
    }
    static ConsoleMessages consoleMessages;
    static ConsoleProgress consoleProgress;
    static ConsolePump consolePump;
    platform::adoptUserLocale();
    Messages = windows ? &windows->messages() : &consoleMessages;
    ProgressForm = windows ? &windows->progress() : &consoleProgress;
    Pump = windows ? &windows->pump() : &consolePump;
    platform::installStopHandler(&StopRequested);
    platform::keepRunningOnClosedOutput();

    findFolders();
    Reg_init();
    Reg_LoadConfig();

    const CommandLine commandLine = ParseCommandLine(argumentsOf(argc, argv));
    CommandLineArgs = commandLine.arguments;
    StartupFile = commandLine.scriptPath;
    ExecuteMode = commandLine.mode == StartMode::Execute;
    EditMode = commandLine.mode == StartMode::Edit;
    if (EditMode) {
        StartupFile = fullScriptPath(StartupFile);
    }

    if (commandLine.scriptNotFound) {
        Messages->showPlain("Batchfile not found!");
    }
    if (ExecuteMode) {
        const RunOutcome outcome =
            commandLine.scriptNotFound ? RunOutcome::NotLoaded : runScript(StartupFile);
        platform::flushStdout();
        return RunExitCode(commandLine, outcome); // execute mode never saves the settings
    }
    startEditor(windows, EditMode ? StartupFile : std::string());
    return 0;
}
