/*
 * Turns a finished run's history record into a desktop failure notice, decides whether one is due,
 * and carries it to the helper as six text arguments and back. FailureNoticeOf builds the summary
 * and body from the record, and copies the record's identity fields only for a kept run.
 * NoticeArguments and NoticeOfArguments must agree on field order. IsNoticedRun later uses those
 * identity fields to find the record again.
 */
#include "run/failurenotice.h"

#include "platform/paths.h"

namespace {

// The number of FailureNotice fields, in the order NoticeArguments writes them and
// NoticeOfArguments reads them back.
constexpr std::size_t NoticeValues = 6;

std::string scriptName(const std::string& script) {
    return script.empty() ? std::string("(batch not saved)") : platform::filePart(script);
}

std::string rowsText(const std::vector<std::size_t>& rows) {
    // Rows {3, 5} give "Failed: rows 3, 5"; a single row {4} gives "Failed: row 4".
    std::string text = rows.size() == 1 ? "Failed: row " : "Failed: rows ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(rows[i]);
    }
    return text;
}

std::string summaryOf(const HistoryRecord& record) {
    const std::string name = scriptName(record.script);
    if (record.outcome == RunOutcome::NotLoaded) {
        return "Tasklane: " + name + " could not be loaded";
    }
    if (record.failedRows.empty()) {
        return "Tasklane: the run of " + name + " failed"; // an error ended it
    }
    return "Tasklane: " + HistoryOutcomeText(record) + " in " + name;
}

// What went wrong, in a line: the failed rows, else the run's last status line (why the script
// could not be loaded, or the error that ended the run).
std::string reasonOf(const HistoryRecord& record) {
    if (!record.failedRows.empty()) {
        return rowsText(record.failedRows);
    }
    return record.lines.empty() ? std::string() : record.lines.back();
}

} // namespace

bool FailureNoticeIsDue(RunOutcome outcome, const RunWitnesses& witnesses) {
    switch (outcome) {
    case RunOutcome::Succeeded:
    case RunOutcome::Stopped:
        return false;
    case RunOutcome::ItemFailed:
        return !witnesses.terminal;
    case RunOutcome::NotLoaded:
        return !witnesses.terminal && !witnesses.windows;
    }
    // Reached only for a value outside the listed outcomes.
    return false;
}

FailureNotice FailureNoticeOf(const FinishedRun& run) {
    const HistoryRecord& record = run.record;
    FailureNotice notice;
    notice.summary = summaryOf(record);
    const std::string reason = reasonOf(record);
    // The reason line comes first, then the script path, or "(batch not saved)" when there is
    // none; with no reason the body is just that name.
    notice.body = (reason.empty() ? std::string() : reason + "\n") +
                  (record.script.empty() ? scriptName(record.script) : record.script);
    // A run that was not kept leaves `started` empty, so IsNoticedRun matches no record and the
    // notice has no action.
    if (run.kept) {
        notice.started = record.started;
        notice.ended = record.ended;
        notice.how = record.how;
        notice.script = record.script;
    }
    return notice;
}

std::vector<std::string> NoticeArguments(const FailureNotice& notice) {
    return {notice.summary, notice.body, notice.started, notice.ended, notice.how, notice.script};
}

std::optional<FailureNotice> NoticeOfArguments(const std::vector<std::string>& arguments) {
    // summaryOf never returns an empty summary, so an empty first argument cannot come from
    // NoticeArguments.
    if (arguments.size() != NoticeValues || arguments[0].empty()) {
        return std::nullopt;
    }
    return FailureNotice{arguments[0], arguments[1], arguments[2],
                         arguments[3], arguments[4], arguments[5]};
}

bool IsNoticedRun(const FailureNotice& notice, const HistoryRecord& record) {
    return !notice.started.empty() && record.started == notice.started &&
           record.ended == notice.ended && record.how == notice.how &&
           record.script == notice.script;
}
