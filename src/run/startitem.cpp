/*
 * Runs one batch item straight from its fields, outside a run. StartItem looks up the command word
 * and records a start line in the run history. It then dispatches to startCommand while a QuietRun
 * keeps the progress and message settings switched off. A failure records a history line and shows
 * a message: a fixed numbered error, info message 0, or a plain clipboard message. Refused copy,
 * delete and tree targets return false without any line or message.
 */
#include "run/startitem.h"

#include "common/clipboard.h"
#include "common/data.h"
#include "common/messagesink.h"
#include "common/utilities.h"
#include "run/copyengine.h"
#include "run/fileoperations.h"
#include "run/launcher.h"
#include "run/processkill.h"
#include "run/runhistory.h"
#include "script/batchitem.h"
#include "script/commandtable.h"
#include "settings/config.h"

namespace {

// Switches progress and status lines off for the life of one item, on every way out.
class QuietRun {
  public:
    // The settings are saved before they are cleared, so the destructor puts back the values that
    // were in force before, even when the item throws.
    QuietRun() : showProgress_(Config.ShowProgress), showMess_(Config.ShowMess) {
        Config.ShowProgress = false;
        Config.ShowMess = false;
    }
    ~QuietRun() {
        Config.ShowProgress = showProgress_;
        Config.ShowMess = showMess_;
    }
    // Copying is deleted because a copy's destructor would write the saved settings back a second
    // time.
    QuietRun(const QuietRun&) = delete;
    QuietRun& operator=(const QuietRun&) = delete;

  private:
    bool showProgress_;
    bool showMess_;
};

// A failure's message box; its text is the run's status line in the history too.
bool failWithError(int code) {
    // The message's text goes into the history before the box is shown.
    RecordHistoryLine(data_ErrorText(code));
    data_ShowError(code);
    return false;
}

// Used for copy and delete failures; records and shows info message 0.
bool failWithLog() {
    RecordHistoryLine(data_InfoText(0));
    data_ShowInfo(0);
    return false;
}

bool putOnClipboard(const std::string& text) {
    std::string error;
    // setText fills error on failure; with no clipboard, or an empty error, the fixed text below
    // is used.
    if (TheClipboard != nullptr && TheClipboard->setText(text, error)) {
        return true;
    }
    const std::string message = error.empty() ? std::string("Clipboard not available") : error;
    RecordHistoryLine(message);
    if (Messages != nullptr) {
        Messages->showPlain(message);
    }
    return false;
}

bool startCommand(CommandKind kind, const TBatchItem& item) {
    switch (kind) {
    case CommandKind::Run:
        // A program that does not start shows nothing here; its history says so.
        if (LaunchProgram(item.Filename, item.WorkingDir, item.Parameter, item.Priority,
                          isFlagSet(item.Max), isFlagSet(item.Min), isFlagSet(item.Wait)) == -1) {
            RecordHistoryLine("Run Error!");
            return false;
        }
        return true;
    case CommandKind::Copy:
        // Refused as in the runner, and like every refused target it shows nothing.
        if (IsEmptyTarget(item.Filename) || IsEmptyTarget(item.Parameter)) {
            return false;
        }
        // The right side of || runs only when the copy fails, and it returns false, so this case
        // returns the copy's result.
        return io_CopyFile(item.Filename, item.Parameter, true) || failWithLog();
    case CommandKind::Rename:
        // A true result from RenameFile counts as failure and shows error 4.
        return !RenameFile(item.Filename, item.Parameter) || failWithError(4);
    case CommandKind::MakeDir:
        return MakeDir(item.Filename) || failWithError(5);
    case CommandKind::Delete:
        if (IsRefusedDeleteTarget(item.Filename)) {
            return false;
        }
        return DeleteFiles(item.Filename) || failWithLog();
    case CommandKind::DelTree:
        if (IsRefusedTreeTarget(item.Filename)) {
            return false;
        }
        return DeleteFolderTree(RemoveBackslash(item.Filename)) || failWithError(6);
    case CommandKind::EndProcess:
        return EndProcess(item.Filename) || failWithError(7);
    case CommandKind::KillProcess:
        return KillProcess(item.Filename) || failWithError(7);
    case CommandKind::TextToClipboard:
        return putOnClipboard(item.Filename);
    }
    return false;
}

} // namespace

bool StartItem(const TBatchItem& item) {
    const auto kind = commandFromWord(item.Command);
    if (!kind) {
        return false;
    }
    // Recorded before QuietRun takes effect, with the fields as written and no placeholders
    // expanded.
    RecordHistoryLine(startStatus(*kind, item.Filename, item.Parameter));
    // A named object, so the settings are restored only after startCommand returns or throws.
    const QuietRun quiet;
    return startCommand(*kind, item);
}
