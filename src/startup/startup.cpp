#include "startup/startup.h"

#include "common/consolemessages.h"
#include "common/consolepump.h"
#include "common/data.h"
#include "common/messagesink.h"
#include "common/terminaltext.h"
#include "platform/platform.h"
#include "run/consoleprogress.h"
#include "run/failurenotice.h"
#include "run/preview.h"
#include "run/progress.h"
#include "run/runhistory.h"
#include "run/runner.h"
#include "script/batchdocument.h"
#include "settings/registry.h"
#include "shell/helppages.h"
#include "startup/commandline.h"
#include "startup/windowsystem.h"
#include "startup/windowsystemfactory.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(int argc, char** argv) {
    return platform::commandLineArguments(argc, argv);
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

constexpr const char* ScriptNotFound = "Batchfile not found!";

// A notice for the editor's start (a script of the command line that was not found) shows over
// its main window, not alone before it; without an editor it is printed.
void startEditor(WindowSystem* windows, const std::string& path, const std::string& notice) {
    if (windows == nullptr || !windows->runEditor(path, notice)) {
        if (!notice.empty()) {
            Messages->showPlain(notice);
        }
        platform::writeStderr("Tasklane: the editor needs a display; to run a script without "
                              "one, use: tasklane -execute <script.tln>\n");
    }
}

// Names on a terminal are shown with their control characters escaped (see EscapeControls).
void escapeControls(std::vector<ItemPreview>& previews) {
    for (ItemPreview& preview : previews) {
        for (std::string* text : {&preview.command, &preview.target, &preview.action}) {
            *text = EscapeControls(*text);
        }
        for (std::string& line : preview.lines) {
            line = EscapeControls(line);
        }
    }
}

// Prints what a run of the script would do now, changing nothing; messages go to standard error
// even where a display is, since the answer is text.
RunOutcome previewScript(const CommandLine& commandLine) {
    static ConsoleMessages consoleMessages;
    Messages = &consoleMessages;
    if (commandLine.scriptNotFound) {
        Messages->showPlain(ScriptNotFound);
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
    std::vector<ItemPreview> previews =
        PreviewBatch(batch.items().toBatch(), commandLine.arguments);
    if (platform::stdoutIsTerminal()) {
        escapeControls(previews);
    }
    platform::writeStdout(PreviewText(previews));
    platform::flushStdout();
    return RunOutcome::Succeeded;
}

// The exit code of a start whose printed text is its whole purpose: 1 with a message when that
// text could not be written (a full disk, a closed output), as the usual command-line tools do.
int printedExitCode(int code) {
    platform::flushStdout();
    if (const std::string error = platform::stdoutWriteError(); !error.empty()) {
        platform::writeStderr("Tasklane: write error: " + error + "\n");
        return 1;
    }
    return code;
}

// Each line of the text with its control characters escaped (see EscapeControls).
std::string escapeControlsByLine(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += EscapeControls(std::string_view(text).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return out;
}

// Answers "--history": the list of the last runs or one run whole, read from the history file.
int printHistory(const CommandLine& commandLine) {
    if (commandLine.historyRuns == 0 && commandLine.historyShow == 0) {
        platform::writeStderr("Tasklane: use --history [N] or --history --show K, where N and K "
                              "are numbers from 1\n");
        return 2;
    }
    const std::string path = HistoryFilePath();
    std::string text;
    if (platform::isExistingFile(path) && platform::readWholeFile(path, text)) {
        platform::writeStderr("Tasklane: " + path + " could not be read\n");
        return 1;
    }
    const std::vector<HistoryRecord> records = ParseHistory(text);
    std::string answer = commandLine.historyShow != 0
                             ? HistoryRunText(records, commandLine.historyShow)
                             : HistoryListText(records, commandLine.historyRuns);
    if (answer.empty() && commandLine.historyShow != 0) {
        platform::writeStderr("Tasklane: there is no run " +
                              std::to_string(commandLine.historyShow) + " in the history\n");
        return 1;
    }
    if (answer.empty()) {
        answer = "No runs recorded in " + path + "\n";
    }
    platform::writeStdout(platform::stdoutIsTerminal() ? escapeControlsByLine(answer) : answer);
    return printedExitCode(0);
}

// How a command-line run was started, for its record in the history.
const char* startedBy(const CommandLine& commandLine) {
    const bool bare =
        !commandLine.arguments.empty() && asciiUpper(commandLine.arguments.front()) != "-EXECUTE";
    return bare ? StartedByOpening : StartedWithExecute;
}

// A failure nobody saw is told by a desktop notification, which a helper run of this program
// shows: it outlives the run, which ends at once. The helper is part of the windows, so a program
// installed without them shows none.
void tellUnwatchedFailure(const FinishedRun& run, bool windows) {
    if (!FailureNoticeIsDue(run.record.outcome, {platform::stderrIsTerminal(), windows}) ||
        !platform::isExistingFile(platform::programFolder() + WindowsModuleFile())) {
        return;
    }
    std::vector<std::string> arguments = {platform::programFile(), NoticeSwitch};
    for (std::string& value : NoticeArguments(FailureNoticeOf(run))) {
        arguments.push_back(std::move(value));
    }
    platform::startNoticeHelper(arguments);
}

// The notice the helper's start names, after its switch.
std::optional<FailureNotice> noticeOf(const CommandLine& commandLine) {
    if (commandLine.mode != StartMode::Notice) {
        return std::nullopt;
    }
    return NoticeOfArguments(
        std::vector<std::string>(commandLine.arguments.begin() + 1, commandLine.arguments.end()));
}

// The text of "--version" or "--help".
std::string informationText(StartMode mode) {
    if (mode == StartMode::Version) {
        return VersionText();
    }
    // Only the program's folder: the help pages are found from it.
    ProgramDir = platform::programFolder();
    return UsageText(HelpFolder());
}

} // namespace

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
    const CommandLine commandLine = ParseCommandLine(argumentsOf(argc, argv));
    const StartMode mode = commandLine.mode;
    if (!PrintsOnly(mode) && mode != StartMode::Notice) {
        return std::nullopt;
    }
    if (mode == StartMode::DryRun) {
        return printedExitCode(RunExitCode(commandLine, previewScript(commandLine)));
    }
    if (mode == StartMode::History) {
        return printHistory(commandLine);
    }
    if (mode == StartMode::Notice) {
        if (noticeOf(commandLine)) {
            return std::nullopt; // the helper's own start (see FailureNoticeRequest)
        }
        platform::writeStderr(std::string("Tasklane: ") + NoticeSwitch +
                              " is the program's own helper and takes its values from it\n");
        return 2;
    }
    platform::writeStdout(informationText(mode));
    return printedExitCode(0);
}

std::optional<FailureNotice> FailureNoticeRequest(int argc, char** argv) {
    return noticeOf(ParseCommandLine(argumentsOf(argc, argv)));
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
    CountFailedPrograms = commandLine.exitStatus;
    if (EditMode) {
        StartupFile = fullScriptPath(StartupFile);
    }

    if (ExecuteMode) {
        BeginHistoryRecord(startedBy(commandLine), StartupFile, commandLine.arguments);
        if (commandLine.scriptNotFound) {
            Messages->showPlain(ScriptNotFound);
            RecordHistoryLine(ScriptNotFound);
        }
        const RunOutcome outcome =
            commandLine.scriptNotFound ? RunOutcome::NotLoaded : runScript(StartupFile);
        const FinishedRun finished = EndHistoryRecord(outcome);
        platform::flushStdout();
        tellUnwatchedFailure(finished, windows != nullptr);
        return RunExitCode(commandLine, outcome); // execute mode never saves the settings
    }
    startEditor(windows, EditMode ? StartupFile : std::string(),
                commandLine.scriptNotFound ? ScriptNotFound : "");
    return 0;
}
