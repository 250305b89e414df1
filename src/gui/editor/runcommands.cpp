#include "gui/editor/runcommands.h"

#include "common/data.h"
#include "gui/editor/mainform.h"
#include "gui/editor/previewform.h"
#include "gui/program.h"
#include "run/preview.h"
#include "run/runhistory.h"
#include "run/runner.h"
#include "run/startitem.h"
#include "script/batchdocument.h"
#include "settings/config.h"

#include <QScopedValueRollback>

RunCommands::RunCommands(Tf1& window, BatchDocument& document)
    : QObject(&window), window_(window), document_(document) {}

void RunCommands::whileRunning(const std::function<void()>& run) {
    {
        const QScopedValueRollback running(running_, true);
        window_.UpdateToolbar();
        run();
    }
    window_.UpdateToolbar();
}

void RunCommands::execute() {
    if (running_) {
        return;
    }
    whileRunning([this] {
        // A run from the window always shows its progress and its messages.
        const QScopedValueRollback showProgress(Program().config.ShowProgress, true);
        const QScopedValueRollback showMess(Program().config.ShowMess, true);
        BeginHistoryRecord(StartedFromEditor, document_.CurrentFile, Program().commandLineArgs);
        EndHistoryRecord(Execute(document_, std::string()));
    });
}

void RunCommands::startItem(int row) {
    if (running_ || row < 0) {
        return;
    }
    // A copy: the row may be edited or removed while a started program is waited for.
    const TBatchItem item = document_.at(static_cast<std::size_t>(row));
    whileRunning([this, &item, row] {
        const auto number = static_cast<std::size_t>(row) + 1;
        BeginHistoryRecord(StartedItemFromEditor, document_.CurrentFile, Program().commandLineArgs);
        SetHistoryItemCount(1);
        const bool done = StartItem(item);
        if (!done) {
            RecordHistoryFailedRow(number);
        }
        EndHistoryRecord(done ? RunOutcome::Succeeded : RunOutcome::ItemFailed);
    });
}

// A window of its own, kept once made; showing it again reads the batch and the system afresh.
void RunCommands::preview() {
    if (preview_ == nullptr) {
        preview_ = new TPreviewForm(&window_);
    }
    preview_->showPreviews(PreviewBatch(document_.items().toBatch(), Program().commandLineArgs));
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}
