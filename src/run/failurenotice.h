#pragma once
#include "run/runhistory.h"

#include <optional>
#include <string>
#include <vector>

// A run that failed where nobody saw it (at log-in, from the file manager, from a scheduled job)
// is told through a desktop notification. A helper run of this program shows it (see
// NoticeSwitch), apart from the run, so that the run itself still ends at once and the toolkit is
// loaded only when a notice is due.

// The switch that makes this program the helper: `tasklane --notify-failure` and the values of
// NoticeArguments. Not for users, so not in the usage text.
inline constexpr const char* NoticeSwitch = "--notify-failure";

// How a run's end could be seen where it ran.
struct RunWitnesses {
    bool terminal = false; // standard error is a terminal: a user reads what the run printed
    bool windows =
        false; // the run had windows: a script that could not be loaded was a message box
};

struct FailureNotice {
    std::string summary; // "Tasklane: 2 of 7 items failed in backup.tln"
    std::string body;    // the failed rows or why the script could not be loaded, and its path
    // The run's record, found again in the history by these when the notice's action opens it;
    // `started` is empty when the run was not recorded, and the notice then has no action.
    std::string started, ended, how, script;
};

// True for a run whose failure nobody was shown: an item failed, or the script could not be
// loaded, and neither a terminal nor a message box told it. A stopped run is never told: a stop
// is the user's own (the stop button, Ctrl+C) or the session's end.
bool FailureNoticeIsDue(RunOutcome outcome, const RunWitnesses& witnesses);

// The notice of a run that did not succeed.
FailureNotice FailureNoticeOf(const FinishedRun& run);

// The notice as the helper's arguments (after NoticeSwitch), and back; nothing for arguments that
// are not a notice.
std::vector<std::string> NoticeArguments(const FailureNotice& notice);
std::optional<FailureNotice> NoticeOfArguments(const std::vector<std::string>& arguments);

// True when the record is the run the notice tells of.
bool IsNoticedRun(const FailureNotice& notice, const HistoryRecord& record);
