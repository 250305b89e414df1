/*
 * Builds one history record per run in file-level state: BeginHistoryRecord opens it,
 * RecordHistoryLine, SetHistoryItemCount and RecordHistoryFailedRow fill it, and EndHistoryRecord
 * closes it and appends it to the history file when KeepHistory was set at the start. On disk each
 * record is a "run" line, escaped "key value" lines and a closing "." line, and records are
 * written under a lock file. Parsing skips torn or malformed records, and trimming drops the
 * oldest whole records. Listings number runs from 1 for the newest.
 */
#include "run/runhistory.h"

#include "common/textlines.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/statefiles.h"
#include "settings/config.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr const char* HistoryFileName = "history";
constexpr const char* LockFileName = "history.lock";
constexpr const char* EditorBatchName = "(batch not saved)";

// The backslash is escaped too, so unescaped can undo every escape: a value "a", LF, "b" is stored
// as a, backslash, n, b, and a real backslash followed by "n" is stored as two backslashes then
// "n".
std::string escaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A backslash at the very end is kept as it is. After a backslash, "n" and "r" give LF and CR, and
// any other character stands for itself.
std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

const char* outcomeWord(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Succeeded:
        return "done";
    case RunOutcome::ItemFailed:
        return "failed";
    case RunOutcome::Stopped:
        return "stopped";
    case RunOutcome::NotLoaded:
        return "not-loaded";
    }
    // Reached only for a value outside the four named outcomes.
    return "failed";
}

// Tries each outcome's stored word in turn. An unknown word gives nullopt, and readField then
// rejects the line, so the whole record is dropped.
std::optional<RunOutcome> outcomeOfWord(std::string_view word) {
    for (const RunOutcome outcome : {RunOutcome::Succeeded, RunOutcome::ItemFailed,
                                     RunOutcome::Stopped, RunOutcome::NotLoaded}) {
        if (word == outcomeWord(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> numberOf(std::string_view text) {
    // Eighteen digits at most keep value * 10 + digit from overflowing a 64-bit size_t, since
    // 10^18 - 1 is far below 2^64.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// Takes one "key value" line into the record; false for a line that belongs to no record. The
// status lines only `withLines`.
bool readField(HistoryRecord& record, std::string_view key, std::string_view value,
               bool withLines) {
    // A malformed number or outcome returns false, and parseRecords then drops the open record.
    // Unknown keys leave the record untouched.
    if (key == "started") {
        record.started = unescaped(value);
    } else if (key == "ended") {
        record.ended = unescaped(value);
    } else if (key == "how") {
        record.how = unescaped(value);
    } else if (key == "script") {
        record.script = unescaped(value);
    } else if (key == "argument") {
        record.arguments.push_back(unescaped(value));
    } else if (key == "line") {
        // The index leaves status lines out; they are read only for the one run shown.
        if (withLines) {
            record.lines.push_back(unescaped(value));
        }
    } else if (key == "items" || key == "failed") {
        const auto number = numberOf(value);
        if (!number) {
            return false;
        }
        if (key == "items") {
            record.items = *number;
        } else {
            record.failedRows.push_back(*number);
        }
    } else if (key == "outcome") {
        const auto outcome = outcomeOfWord(value);
        if (!outcome) {
            return false;
        }
        record.outcome = *outcome;
    }
    return true; // a key of a later version is passed over
}

std::string timeNow() {
    const platform::LocalTime t = platform::localTimeNow();
    char text[32];
    // The fixed-width date and time are 19 characters, which fits the 32-byte buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string scriptName(const HistoryRecord& record) {
    return record.script.empty() ? EditorBatchName : record.script;
}

// Drops the oldest records until the text is at most `keep` bytes; whole records only.
std::string newestWithin(const std::string& text, std::uint64_t keep) {
    if (text.size() <= keep) {
        return text;
    }
    // The first record that begins inside the last `keep` bytes: after the end of one before.
    const std::size_t end = text.find("\n.\n", text.size() - keep - 1);
    return end == std::string::npos ? std::string() : text.substr(end + 3);
}

std::string trimHistory(const std::string& path) {
    std::string text;
    if (platform::readWholeFile(path, text)) {
        return path + ": could not be read to drop its oldest runs";
    }
    // The file is replaced whole with the shortened text, at most HistoryKeepBytes of its newest
    // records.
    if (platform::replaceFileAtomically(path, newestWithin(text, HistoryKeepBytes))) {
        return path + ": could not be shortened";
    }
    return {};
}

// The record of the run under way; empty between runs.
std::optional<HistoryRecord> current;
// Taken from Config at the start of the run, so a setting changed during a run does not change
// whether that run is written.
bool keepCurrent = false;
// Status lines past HistoryMostLines, counted so the record can say how many were left out.
std::size_t linesLeftOut = 0;
// Limits the standard error warning to one per run; BeginHistoryRecord clears it.
bool warned = false;

} // namespace

std::string HistoryFilePath() {
    return platform::stateFolder() + "/" + HistoryFileName;
}

std::string FormatHistoryRecord(const HistoryRecord& record) {
    // LF is escaped, so each field stays on one line. Every field line also starts with its key
    // and a space, so no value can read as a "run" or "." line.
    std::string text = "run\n";
    const auto field = [&text](std::string_view key, std::string_view value) {
        text.append(key).append(" ").append(escaped(value)).append("\n");
    };
    field("started", record.started);
    field("ended", record.ended);
    field("how", record.how);
    field("script", record.script);
    for (const std::string& argument : record.arguments) {
        field("argument", argument);
    }
    field("items", std::to_string(record.items));
    for (const std::string& line : record.lines) {
        field("line", line);
    }
    for (const std::size_t row : record.failedRows) {
        field("failed", std::to_string(row));
    }
    field("outcome", outcomeWord(record.outcome));
    return text + ".\n";
}

namespace {

// The whole records of the text, oldest first; with `parts`, where each one lies.
std::vector<HistoryRecord> parseRecords(std::string_view text, bool withLines,
                                        std::vector<std::string_view>* parts) {
    // A "run" line opens a record and discards any unclosed one before it. A "." line keeps the
    // record only if one is open, and lines outside a record are ignored. A field that readField
    // rejects resets the record, so everything up to the next "." is lost.
    std::vector<HistoryRecord> records;
    std::optional<HistoryRecord> open;
    std::size_t recordStart = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break; // a last line without its end is part of a torn record
        }
        const std::string_view line(text.data() + start, end - start);
        const std::size_t lineStart = start;
        start = end + 1;
        if (line == "run") {
            // An earlier record still open here had no "." line and is dropped as torn.
            open.emplace();
            recordStart = lineStart;
        } else if (line == ".") {
            if (open) {
                records.push_back(std::move(*open));
                if (parts != nullptr) {
                    // The part spans from the start of the "run" line through the newline after
                    // ".", so ParseHistory reads it back as exactly one record.
                    parts->push_back(text.substr(recordStart, start - recordStart));
                }
            }
            open.reset();
        } else if (open) {
            // A line without a space is all key, with an empty value.
            const std::size_t space = line.find(' ');
            const std::string_view key = line.substr(0, space);
            const std::string_view value =
                space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
            if (!readField(*open, key, value, withLines)) {
                open.reset();
            }
        }
    }
    return records;
}

} // namespace

std::vector<HistoryRecord> ParseHistory(std::string_view text) {
    return parseRecords(text, true, nullptr);
}

HistoryIndex IndexHistory(const std::string& text) {
    HistoryIndex index;
    // The parts are views into the caller's string and are valid only while that string lives.
    index.records = parseRecords(text, false, &index.parts);
    return index;
}

std::string AppendHistoryRecord(const std::string& folder, const HistoryRecord& record) {
    if (std::string error = platform::makePrivateFolders(folder); !error.empty()) {
        return error;
    }
    // The lock object lives until the function returns, covering both the append and any trim.
    const platform::FileLock lock(folder + "/" + LockFileName);
    if (!lock.error().empty()) {
        return lock.error();
    }
    const std::string path = folder + "/" + HistoryFileName;
    std::uint64_t size = 0;
    // Each record begins on a line of its own: after a record cut off mid-line (the machine went
    // down while it was written), "run" would otherwise end that line and this record would be
    // read as the rest of the cut one. The empty line between records is passed over.
    if (std::string error = platform::appendWhole(path, "\n" + FormatHistoryRecord(record), size);
        !error.empty()) {
        return error;
    }
    // With a 10 MiB limit and an 8 MiB keep, a trim frees about 2 MiB, so most appends do not
    // rewrite the file.
    return size > HistoryLimitBytes ? trimHistory(path) : std::string();
}

std::string HistoryOutcomeText(const HistoryRecord& record) {
    switch (record.outcome) {
    case RunOutcome::Succeeded:
        return "done";
    case RunOutcome::ItemFailed:
        if (record.failedRows.empty()) {
            return "failed";
        }
        // For example, failed rows {2, 5} of 7 items give "2 of 7 items failed", and one failed
        // row of one item gives "1 of 1 item failed".
        return std::to_string(record.failedRows.size()) + " of " + std::to_string(record.items) +
               (record.items == 1 ? " item failed" : " items failed");
    case RunOutcome::Stopped:
        return "stopped";
    case RunOutcome::NotLoaded:
        return "could not load";
    }
    return "failed";
}

std::string HistoryListText(const std::vector<HistoryRecord>& records, std::size_t count) {
    std::string text;
    // Number 1 is the last record, the newest. The loop stops at whichever is smaller, count or
    // the number of records.
    for (std::size_t number = 1; number <= count && number <= records.size(); ++number) {
        const HistoryRecord& record = records[records.size() - number];
        char start[16];
        // The run number is right-aligned in four columns, followed by two spaces.
        std::snprintf(start, sizeof start, "%4zu  ", number);
        text += start + record.started + "  " + HistoryOutcomeText(record) + "  " +
                scriptName(record) + "\n";
    }
    return text;
}

std::string HistoryRunText(const std::vector<HistoryRecord>& records, std::size_t number) {
    // Run 0, or a number past the oldest record, gives empty text.
    if (number == 0 || number > records.size()) {
        return {};
    }
    return HistoryRecordText(records[records.size() - number], number);
}

std::string HistoryRecordText(const HistoryRecord& record, std::size_t number) {
    std::string text = "Run " + std::to_string(number) + ": " + scriptName(record) + "\n";
    text += "Started " + record.started + " (" + record.how + "), ended " + record.ended + "\n";
    if (!record.arguments.empty()) {
        text += "Arguments:";
        for (const std::string& argument : record.arguments) {
            text += " " + argument;
        }
        text += "\n";
    }
    for (const std::string& line : record.lines) {
        text += line + "\n";
    }
    text += "Outcome: " + HistoryOutcomeText(record);
    // The failed rows follow the outcome in parentheses, for example "Outcome: 2 of 7 items failed
    // (rows 2, 5)".
    for (std::size_t i = 0; i < record.failedRows.size(); ++i) {
        const char* first = record.failedRows.size() == 1 ? " (row " : " (rows ";
        text += (i == 0 ? first : ", ") + std::to_string(record.failedRows[i]);
    }
    return text + (record.failedRows.empty() ? "\n" : ")\n");
}

void BeginHistoryRecord(const std::string& how, const std::string& script,
                        const std::vector<std::string>& arguments) {
    // A record that an earlier run left open without EndHistoryRecord is discarded here.
    current.reset();
    linesLeftOut = 0;
    warned = false;
    keepCurrent = Config.KeepHistory;
    current.emplace();
    current->started = timeNow();
    current->how = how;
    current->script = script;
    current->arguments = arguments;
}

void SetHistoryItemCount(std::size_t items) {
    if (current) {
        current->items = items;
    }
}

// Nothing is recorded when no run is under way. After HistoryMostLines lines are kept, further
// lines are only counted.
void RecordHistoryLine(const std::string& text) {
    if (!current) {
        return;
    }
    // A text of several lines is several status lines, as the window shows it.
    for (std::string& line : splitLines(text)) {
        if (current->lines.size() < HistoryMostLines) {
            current->lines.push_back(std::move(line));
        } else {
            ++linesLeftOut;
        }
    }
}

void RecordHistoryFailedRow(std::size_t row) {
    if (current) {
        current->failedRows.push_back(row);
    }
}

// Without a run under way, the result holds only the outcome, and kept stays false.
FinishedRun EndHistoryRecord(RunOutcome outcome) {
    FinishedRun finished;
    if (!current) {
        finished.record.outcome = outcome;
        return finished;
    }
    if (linesLeftOut > 0) {
        // This note is added after the limit, so a record can hold HistoryMostLines + 1 lines.
        current->lines.push_back("... and " + std::to_string(linesLeftOut) +
                                 " more status lines, not kept");
    }
    current->ended = timeNow();
    current->outcome = outcome;
    finished.record = std::move(*current);
    // The record is moved out and cleared before it is written, so a status line arriving now
    // belongs to no run.
    current.reset();
    if (!keepCurrent) {
        return finished;
    }
    const std::string error = AppendHistoryRecord(platform::stateFolder(), finished.record);
    // Kept is true only when the append returned no error text.
    finished.kept = error.empty();
    if (!error.empty() && !warned) {
        warned = true;
        platform::writeStderr("Tasklane: the run history was not written: " + error + "\n");
    }
    return finished;
}
