#include "run/startitem.h"

#include "common/clipboard.h"
#include "common/data.h"
#include "common/messagesink.h"
#include "common/utilities.h"
#include "run/copyengine.h"
#include "run/fileoperations.h"
#include "run/launcher.h"
#include "run/processkill.h"
#include "script/batchitem.h"
#include "settings/config.h"

namespace {

// Switches progress and status lines off for the life of one item, on every way out.
class QuietRun {
  public:
    QuietRun() : showProgress_(Config.ShowProgress), showMess_(Config.ShowMess) {
        Config.ShowProgress = false;
        Config.ShowMess = false;
    }
    ~QuietRun() {
        Config.ShowProgress = showProgress_;
        Config.ShowMess = showMess_;
    }
    QuietRun(const QuietRun&) = delete;
    QuietRun& operator=(const QuietRun&) = delete;

  private:
    bool showProgress_;
    bool showMess_;
};

void putOnClipboard(const std::string& text) {
    std::string error;
    if (TheClipboard == nullptr || !TheClipboard->setText(text, error)) {
        if (Messages != nullptr) {
            Messages->showPlain(error.empty() ? std::string("Clipboard not available") : error);
        }
    }
}

void startCommand(CommandKind kind, const TBatchItem& item) {
    switch (kind) {
    case CommandKind::Run:
        // The result is not looked at: a program that does not start shows nothing here.
        LaunchProgram(item.Filename, item.WorkingDir, item.Parameter, item.Priority,
                      isFlagSet(item.Max), isFlagSet(item.Min), isFlagSet(item.Wait));
        return;
    case CommandKind::Copy:
        // Refused as in the runner, and like every refused target it shows nothing.
        if (!IsEmptyTarget(item.Filename) && !IsEmptyTarget(item.Parameter) &&
            !io_CopyFile(item.Filename, item.Parameter, true)) {
            data_ShowInfo(0);
        }
        return;
    case CommandKind::Rename:
        if (RenameFile(item.Filename, item.Parameter)) {
            data_ShowError(4);
        }
        return;
    case CommandKind::MakeDir:
        if (!MakeDir(item.Filename)) {
            data_ShowError(5);
        }
        return;
    case CommandKind::Delete:
        if (!IsRefusedDeleteTarget(item.Filename) && !DeleteFiles(item.Filename)) {
            data_ShowInfo(0);
        }
        return;
    case CommandKind::DelTree:
        if (!IsRefusedTreeTarget(item.Filename) &&
            !DeleteFolderTree(RemoveBackslash(item.Filename))) {
            data_ShowError(6);
        }
        return;
    case CommandKind::EndProcess:
        if (!EndProcess(item.Filename)) {
            data_ShowError(7);
        }
        return;
    case CommandKind::KillProcess:
        if (!KillProcess(item.Filename)) {
            data_ShowError(7);
        }
        return;
    case CommandKind::TextToClipboard:
        putOnClipboard(item.Filename);
        return;
    }
}

} // namespace

void StartItem(const TBatchItem& item) {
    const auto kind = commandFromWord(item.Command);
    if (!kind) {
        return;
    }
    const QuietRun quiet;
    startCommand(*kind, item);
}
