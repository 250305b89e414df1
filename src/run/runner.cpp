#include "run/runner.h"

#include "common/clipboard.h"
#include "common/data.h"
#include "common/eventpump.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/platform.h"
#include "run/copyengine.h"
#include "run/fileoperations.h"
#include "run/launcher.h"
#include "run/processkill.h"
#include "run/progress.h"
#include "run/progresssink.h"
#include "run/runhistory.h"
#include "script/batchdocument.h"
#include "script/commandtable.h"
#include "script/placeholders.h"
#include "settings/config.h"

#include <exception>

namespace {

// A failure's status line; a stop has a line of its own, written by the runner.
void addFailureStatus(const std::string& text) {
    if (!StopRequested) {
        AddStatus(text);
    }
}

// Why a program the run waited for counts as failed; empty when it ended well, or when failed
// programs are not counted (every start counts as done unless the run was asked to tell).
std::string programFailure(const std::string& fileName, const LaunchResult& result) {
    if (!CountFailedPrograms) {
        return {};
    }
    if (result.signal != 0) {
        return fileName + " was ended by signal " + std::to_string(result.signal);
    }
    if (result.code != 0 && result.code != StillActive) {
        return fileName + " ended with exit code " + std::to_string(result.code);
    }
    return {};
}

bool runProgram(const std::string& fileName, const std::string& workingDir,
                const std::string& parameter, const std::string& priority, bool max, bool min,
                bool wait) {
    const LaunchResult result = Launch(fileName, workingDir, parameter, priority, max, min, wait);
    if (result.code == -1) {
        AddStatus("Run Error!");
        return false;
    }
    if (const std::string failure = wait ? programFailure(fileName, result) : std::string();
        !failure.empty()) {
        AddStatus(failure);
        return false;
    }
    return true;
}

bool copyFiles(const std::string& fileName, const std::string& parameter) {
    if (const std::string refusal = CopyRefusal(fileName, parameter); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    return io_CopyFile(fileName, CopyItemTarget(parameter), true);
}

bool renameFile(const std::string& fileName, const std::string& parameter) {
    if (const std::string refusal = RenameRefusal(fileName, parameter); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    if (RenameFile(fileName, parameter)) {
        AddStatus("Rename error!");
        return false;
    }
    return true;
}

bool makeDirectory(const std::string& fileName) {
    if (!MakeDir(fileName)) {
        addFailureStatus("MakeDir error!");
        return false;
    }
    return true;
}

bool deleteFiles(const std::string& fileName) {
    if (const std::string refusal = DeleteRefusal(fileName); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    const bool ok = DeleteFiles(fileName);
    AddStatusLines(WorkList != nullptr ? *WorkList : std::vector<std::string>{});
    return ok;
}

bool deleteTree(const std::string& fileName) {
    if (const std::string refusal = DelTreeRefusal(fileName); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    if (!DeleteFolderTree(RemoveBackslash(fileName))) {
        addFailureStatus("Delete Error - at least one file could not be deleted!");
        return false;
    }
    return true;
}

bool endProcess(const std::string& fileName) {
    if (!EndProcess(ProcessFileName(fileName))) {
        AddStatus("Process not found or access denied!");
        return false;
    }
    return true;
}

bool killProcess(const std::string& fileName) {
    if (!KillProcess(ProcessFileName(fileName))) {
        AddStatus("Process not found or access denied!");
        return false;
    }
    return true;
}

bool textToClipboard(const std::string& text) {
    std::string error;
    if (TheClipboard == nullptr || !TheClipboard->setText(text, error)) {
        AddStatus(error.empty() ? std::string("Clipboard not available") : error);
        return false;
    }
    return true;
}

void advanceGauge(std::size_t rows = 1) {
    if (rows > 0 && Config.ShowProgress && ProgressForm != nullptr && ProgressForm->exists()) {
        ProgressForm->setGaugePosition(ProgressForm->gaugePosition() + static_cast<int>(rows));
    }
}

// Shows the progress window; false when it cannot be created.
bool prepareProgressWindow(int rows) {
    if (!Config.ShowProgress || ProgressForm == nullptr) {
        return true;
    }
    if (!ProgressForm->exists()) {
        if (!ProgressForm->create()) {
            return false;
        }
        ProgressForm->show();
    } else if (ProgressForm->isVisible()) {
        ProgressForm->bringToFront();
    } else {
        ProgressForm->show();
    }
    ProgressForm->repaint();
    if (Pump != nullptr) {
        Pump->processPendingEvents();
    }
    ProgressForm->setGaugeMaximum(rows);
    ProgressForm->setGaugePosition(0);
    return true;
}

void applyClosingRule(bool fromCommandLine, bool success) {
    const bool closes = (fromCommandLine && success && Config.ShowProgress) || !Config.ShowMess;
    if (closes && ProgressForm != nullptr && ProgressForm->exists()) {
        ProgressForm->hide();
        ProgressForm->pauseAfterHiding();
        ProgressForm->close();
    }
}

void reportRunError(const std::string& text) {
    RecordHistoryLine(text);
    if (ProgressForm != nullptr) {
        ProgressForm->reportRunError(text);
    }
}

int delayOf(const std::string& text) {
    return parseInt32(text).value_or(0);
}

// The rows a run walks: the editor's batch as it stands, or a script loaded for the run.
class RunRows {
  public:
    virtual ~RunRows() = default;
    // The number of rows when the run started.
    virtual std::size_t size() const = 0;
    // The first switched-on row at or after `row`; size() when there is none.
    virtual std::size_t nextSwitchedOn(std::size_t row) const = 0;
    virtual const TBatchItem& item(std::size_t row) const = 0;
    // The number of switched-on rows when the run started.
    virtual std::size_t switchedOnCount() const = 0;
    // True when the rows were changed under the run, which then stopped.
    virtual bool changedDuringRun() const { return false; }
};

// Rows are read when the run reaches them, so a field edited during the run is taken as it
// stands then. A run works on the rows the user started, though: when rows are added, removed,
// moved or replaced in front of its end, the items no longer stand where the run counts them,
// and the run stops (as the stop button would) instead of running rows it was not started on.
class DocumentRows : public RunRows, private BatchObserver {
  public:
    explicit DocumentRows(BatchDocument& batch) : batch_(batch), rows_(batch.size()) {
        batch_.addObserver(this);
    }
    ~DocumentRows() override { batch_.removeObserver(this); }
    DocumentRows(const DocumentRows&) = delete;
    DocumentRows& operator=(const DocumentRows&) = delete;

    std::size_t size() const override { return rows_; }
    std::size_t nextSwitchedOn(std::size_t row) const override {
        if (changed_) {
            return rows_;
        }
        while (row < rows_ && !batch_.at(row).Enabled) {
            ++row;
        }
        return row;
    }
    const TBatchItem& item(std::size_t row) const override { return batch_.at(row); }
    std::size_t switchedOnCount() const override {
        std::size_t count = 0;
        for (std::size_t row = 0; row < rows_; ++row) {
            count += batch_.at(row).Enabled ? 1 : 0;
        }
        return count;
    }
    bool changedDuringRun() const override { return changed_; }

  private:
    void batchAboutToChange(const BatchChange& change) override {
        if (touchesRunRows(change)) {
            changed_ = true;
            StopRequested = true;
        }
    }
    // Rows appended after the run's last row (and taken away again) leave its rows in place.
    bool touchesRunRows(const BatchChange& change) const {
        switch (change.kind) {
        case BatchChange::Kind::FieldSet:
        case BatchChange::Kind::TickSet:
            return false;
        case BatchChange::Kind::Inserted:
        case BatchChange::Kind::Removed:
            return change.row < rows_;
        case BatchChange::Kind::Moved:
            return change.row < rows_ || change.before < rows_;
        case BatchChange::Kind::Replaced:
            return true;
        }
        return true;
    }

    BatchDocument& batch_;
    std::size_t rows_;
    bool changed_ = false;
};

// A script's switched-on items in row order; the run asks for them in that order.
class ScriptRows : public RunRows {
  public:
    explicit ScriptRows(const ScriptRun& script) : script_(script) {}
    std::size_t size() const override { return script_.rows; }
    std::size_t nextSwitchedOn(std::size_t row) const override {
        while (next_ < script_.items.size() && script_.items[next_].row < row) {
            ++next_;
        }
        return next_ < script_.items.size() ? script_.items[next_].row : script_.rows;
    }
    const TBatchItem& item(std::size_t row) const override {
        nextSwitchedOn(row);
        return script_.items.at(next_).item;
    }
    std::size_t switchedOnCount() const override { return script_.items.size(); }

  private:
    const ScriptRun& script_;
    mutable std::size_t next_ = 0;
};

RunOutcome runRows(const RunRows& source, bool fromScript) {
    try {
        const std::size_t rows = source.size();
        StopRequested = false;
        platform::setRunUnderWay(true);
        SetHistoryItemCount(source.switchedOnCount());
        if (!prepareProgressWindow(static_cast<int>(rows))) {
            return RunOutcome::ItemFailed;
        }
        bool success = true;
        for (std::size_t i = 0;; ++i) {
            const std::size_t next = source.nextSwitchedOn(i);
            advanceGauge(next - i); // the switched-off rows passed over
            if (next >= rows) {
                break;
            }
            i = next;
            const std::string delayText = source.item(i).Delay;
            const int delay = delayOf(delayText);
            if (StopRequested) {
                break;
            }
            if (delay > 0) {
                AddStatus("Halting execution for " + delayText + " msec...");
                WaitWithMessages(static_cast<std::uint32_t>(delay));
            }
            if (StopRequested) {
                break;
            }
            // Read after the delay, so date tokens give the time at which the item starts; a
            // copy, since the editor may change the row while the item runs.
            const TBatchItem current = source.item(i);
            const bool ok = ExecuteItem(current.Command, ExpandPlaceholders(current.Filename),
                                        ExpandPlaceholders(current.WorkingDir),
                                        ExpandPlaceholders(current.Parameter), current.Priority,
                                        isFlagSet(current.Max), isFlagSet(current.Min),
                                        isFlagSet(current.Wait));
            success = success && ok;
            if (!ok) {
                RecordHistoryFailedRow(i + 1);
            }
            if (StopRequested) {
                // The item saw the stop inside its work: it counts as failed, and nothing after
                // it runs.
                AddStatus("Stopped by the user");
                success = false;
            }
            if (ProgressForm != nullptr) {
                ProgressForm->itemFinished();
            }
            if (StopRequested) {
                break;
            }
            advanceGauge();
        }
        if (source.changedDuringRun()) {
            AddStatus(BatchChangedStatus);
        }
        ++Config.Count;
        applyClosingRule(fromScript, success);
        if (StopRequested) {
            return RunOutcome::Stopped;
        }
        return success ? RunOutcome::Succeeded : RunOutcome::ItemFailed;
    } catch (const std::exception& error) {
        // An unexpected failure ends the run; the items already done stay done, and the user
        // is told why the rest did not run.
        reportRunError(error.what());
    } catch (...) {
        reportRunError("the run ended on an unexpected error");
    }
    return RunOutcome::ItemFailed;
}

} // namespace

bool ExecuteItem(const std::string& Command, std::string FileName, std::string WorkingDir,
                 std::string Parameter, const std::string& Priority, bool Max, bool Min,
                 bool Wait) {
    FileName = ExpandEnvironment(FileName);
    WorkingDir = ExpandEnvironment(WorkingDir);
    Parameter = ExpandEnvironment(Parameter);
    const auto kind = commandFromWord(Command);
    if (!kind) {
        return false;
    }
    AddStatus(startStatus(*kind, FileName, Parameter));
    switch (*kind) {
    case CommandKind::Run:
        return runProgram(FileName, WorkingDir, Parameter, Priority, Max, Min, Wait);
    case CommandKind::Copy:
        return copyFiles(FileName, Parameter);
    case CommandKind::Rename:
        return renameFile(FileName, Parameter);
    case CommandKind::MakeDir:
        return makeDirectory(FileName);
    case CommandKind::Delete:
        return deleteFiles(FileName);
    case CommandKind::DelTree:
        return deleteTree(FileName);
    case CommandKind::EndProcess:
        return endProcess(FileName);
    case CommandKind::KillProcess:
        return killProcess(FileName);
    case CommandKind::TextToClipboard:
        return textToClipboard(FileName);
    }
    return false;
}

namespace {

// A SIGTERM during the run stopped it; now that nothing is left half done, it ends the program.
RunOutcome endRun(RunOutcome outcome) {
    platform::setRunUnderWay(false);
    platform::endIfTerminated();
    return outcome;
}

} // namespace

RunOutcome Execute(BatchDocument& batch, const std::string& ScriptPath) {
    if (ScriptPath.empty()) {
        return endRun(runRows(DocumentRows(batch), false));
    }
    ScriptRun script;
    const ScriptLoadResult loaded = readScriptFileForRun(ScriptPath, script);
    if (!reportScriptLoad(loaded)) {
        RecordHistoryLine(scriptLoadErrorText(loaded));
        return RunOutcome::NotLoaded;
    }
    return endRun(runRows(ScriptRows(script), true));
}
