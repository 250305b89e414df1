#pragma once
#include "run/runner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A record of every run, kept for runs nobody watched (log-in, a double-click, cron): when and
// how it was started, its status lines and how it ended. Records are appended to one file in
// the state folder (see HistoryFilePath) and the oldest go once it passes HistoryLimitBytes.

// How a run was started, as the history shows it.
inline constexpr const char* StartedFromEditor = "editor";
inline constexpr const char* StartedItemFromEditor = "editor: start item"; // one row
inline constexpr const char* StartedWithExecute = "-execute";
inline constexpr const char* StartedByOpening = "open"; // a bare path: file manager, shell

struct HistoryRecord {
    std::string started; // local time, "2026-12-17 08:30:00"
    std::string ended;
    std::string how;
    std::string script; // empty for the editor's batch never saved
    std::vector<std::string> arguments;
    std::size_t items = 0; // the switched-on items of the batch
    std::vector<std::string> lines;
    std::vector<std::size_t> failedRows; // 1-based row numbers
    RunOutcome outcome = RunOutcome::Succeeded;
};

// The file grows to this size; then the oldest records go until it is at HistoryKeepBytes.
inline constexpr std::uint64_t HistoryLimitBytes = 10u << 20;
inline constexpr std::uint64_t HistoryKeepBytes = 8u << 20;

// The status lines one record keeps; the count of the rest is its last line.
inline constexpr std::size_t HistoryMostLines = 5000;

std::string HistoryFilePath();

// The record as stored: one "key value" line per field, values with "\", CR and LF escaped, a
// line "." at its end.
std::string FormatHistoryRecord(const HistoryRecord& record);
// The whole records of a history file, oldest first; a torn or unreadable part is passed over.
std::vector<HistoryRecord> ParseHistory(std::string_view text);

// The records of a history file without their status lines, and where in the text each one lies
// whole: a list of many runs is made without reading every line of every run (most of the file),
// and the one run chosen is read from its part with ParseHistory.
struct HistoryIndex {
    std::vector<HistoryRecord> records;  // oldest first, `lines` left empty
    std::vector<std::string_view> parts; // views into the text given
};
HistoryIndex IndexHistory(const std::string& text);

// Appends a record to the history file in `folder` (made when missing), trimming the oldest
// records past the limit. Empty, or why not.
std::string AppendHistoryRecord(const std::string& folder, const HistoryRecord& record);

// The outcome in words: "done", "2 of 7 items failed", "stopped", "could not load".
std::string HistoryOutcomeText(const HistoryRecord& record);
// One line per run for "--history N", newest first, numbered from 1 for the newest.
std::string HistoryListText(const std::vector<HistoryRecord>& records, std::size_t count);
// Run `number` of that list, whole, for "--history --show K"; empty when there is no such run.
std::string HistoryRunText(const std::vector<HistoryRecord>& records, std::size_t number);
// That text of one record, as run `number`.
std::string HistoryRecordText(const HistoryRecord& record, std::size_t number);

// A run that has ended, as its record holds it; `kept` when the record reached the history file.
struct FinishedRun {
    HistoryRecord record;
    bool kept = false;
};

// The record of the run under way. A run begins it, the status lines and failed rows go into it
// as they come, and its end writes it when the history is kept; a failure to write says so once
// on standard error and never fails the run. The record is made either way: a failure nobody
// saw is told from it (see FailureNotice).
void BeginHistoryRecord(const std::string& how, const std::string& script,
                        const std::vector<std::string>& arguments);
void SetHistoryItemCount(std::size_t items);
void RecordHistoryLine(const std::string& text);
void RecordHistoryFailedRow(std::size_t row);
FinishedRun EndHistoryRecord(RunOutcome outcome);
