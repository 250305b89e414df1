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
#include "script/batchdocument.h"
#include "script/placeholders.h"
#include "settings/config.h"

#include <exception>

namespace {

bool runProgram(const std::string& fileName, const std::string& workingDir,
                const std::string& parameter, const std::string& priority, bool max, bool min,
                bool wait) {
    AddStatus("Running " + fileName + "...");
    if (LaunchProgram(fileName, workingDir, parameter, priority, max, min, wait) == -1) {
        AddStatus("Run Error!");
        return false;
    }
    return true;
}

bool copyFiles(const std::string& fileName, const std::string& parameter) {
    AddStatus("Copying " + fileName + " to " + parameter + "...");
    if (const std::string refusal = CopyRefusal(fileName, parameter); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    return io_CopyFile(fileName, CopyItemTarget(parameter), true);
}

bool renameFile(const std::string& fileName, const std::string& parameter) {
    AddStatus("Renaming " + fileName + " to " + parameter + "...");
    if (const std::string refusal = RenameRefusal(fileName, parameter); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    if (RenameFile(fileName, parameter) != 0) {
        AddStatus("Rename error!");
        return false;
    }
    return true;
}

bool makeDirectory(const std::string& fileName) {
    AddStatus("Creating Directory " + fileName + "...");
    if (!MakeDir(fileName)) {
        AddStatus("MakeDir error!");
        return false;
    }
    return true;
}

bool deleteFiles(const std::string& fileName) {
    AddStatus("Deleting file(s) " + fileName + "...");
    if (const std::string refusal = DeleteRefusal(fileName); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    const bool ok = DeleteFiles(fileName);
    AddStatus(WorkList != nullptr ? joinLinesCrLf(*WorkList) : std::string());
    return ok;
}

bool deleteTree(const std::string& fileName) {
    AddStatus("Deleting directory " + fileName + "...");
    if (const std::string refusal = DelTreeRefusal(fileName); !refusal.empty()) {
        AddStatus(refusal);
        return false;
    }
    if (!DeleteFolderTree(RemoveBackslash(fileName))) {
        AddStatus("Delete Error - at least one file could not be deleted!");
        return false;
    }
    return true;
}

bool endProcess(const std::string& fileName) {
    AddStatus("Ending Process " + fileName + "...");
    if (!EndProcess(ProcessFileName(fileName))) {
        AddStatus("Process not found or access denied!");
        return false;
    }
    return true;
}

bool killProcess(const std::string& fileName) {
    AddStatus("Killing Process " + fileName + "...");
    if (!KillProcess(ProcessFileName(fileName))) {
        AddStatus("Process not found or access denied!");
        return false;
    }
    return true;
}

bool textToClipboard(const std::string& text) {
    AddStatus("Copying text \"" + text + "\" to Clipboard...");
    std::string error;
    if (TheClipboard == nullptr || !TheClipboard->setText(text, error)) {
        AddStatus(error.empty() ? std::string("Clipboard not available") : error);
        return false;
    }
    return true;
}

void advanceGauge() {
    if (Config.ShowProgress && ProgressForm != nullptr && ProgressForm->exists()) {
        ProgressForm->setGaugePosition(ProgressForm->gaugePosition() + 1);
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
    if (ProgressForm != nullptr) {
        ProgressForm->reportRunError(text);
    }
}

int delayOf(const std::string& text) {
    return parseInt32(text).value_or(0);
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

RunOutcome Execute(BatchDocument& batch, const std::string& ScriptPath) {
    if (!ScriptPath.empty()) {
        batch.CurrentFile = ScriptPath;
        batch.LoadBatchFile(ScriptUse::Run);
        if (batch.CurrentFile.empty()) {
            return RunOutcome::NotLoaded;
        }
    }
    try {
        const std::size_t rows = batch.size();
        StopRequested = false;
        if (!prepareProgressWindow(static_cast<int>(rows))) {
            return RunOutcome::ItemFailed;
        }
        bool success = true;
        for (std::size_t i = 0; i < rows; ++i) {
            // Rows are read when the run reaches them: the editor may change them meanwhile, and
            // a row removed during the run ends it (at() raises).
            if (!batch.at(i).Enabled) {
                advanceGauge();
                continue;
            }
            const std::string delayText = batch.at(i).Delay;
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
            // Read after the delay, so date tokens give the time at which the item starts.
            const TBatchItem current = batch.at(i);
            const bool ok = ExecuteItem(current.Command, ExpandPlaceholders(current.Filename),
                                        ExpandPlaceholders(current.WorkingDir),
                                        ExpandPlaceholders(current.Parameter), current.Priority,
                                        isFlagSet(current.Max), isFlagSet(current.Min),
                                        isFlagSet(current.Wait));
            if (ProgressForm != nullptr) {
                ProgressForm->itemFinished();
            }
            success = success && ok;
            if (StopRequested) {
                break;
            }
            advanceGauge();
        }
        ++Config.Count;
        applyClosingRule(!ScriptPath.empty(), success);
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
