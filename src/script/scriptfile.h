#pragma once
#include "script/batchitem.h"
#include "script/batchrows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

inline constexpr std::string_view ScriptHeader = "Tasklane 3.0";
inline constexpr std::string_view ScriptExtension = ".tln";
inline constexpr int LinesPerItem = 8;

// TooLarge: over the largest file the program reads (platform::MaximumReadSize).
enum class ScriptLoadResult { Loaded, Unreadable, NotAScript, TooLarge };
// How a script's lines were stored: all UTF-8, or some in the system's ANSI code page, which the
// reader converted and a save writes back (see common/legacytext.h).
enum class ScriptEncoding { Utf8, AnsiCodePage };
// True when the line is the script header, ASCII letter case ignored and nothing else on it.
bool isScriptHeader(std::string_view line);
// The items of a script's lines (the header included as the first line). Lines after the last
// whole group of eight are ignored; a group whose first line is blank is skipped.
TBatch parseScriptLines(const std::vector<std::string_view>& lines);
// Reads and parses a script file; `batch` (and `encoding` where given) is replaced only when the
// result is Loaded.
ScriptLoadResult readScriptFile(const std::string& path, TBatch& batch,
                                ScriptEncoding* encoding = nullptr);
// The same over a script held in memory, handed to the reader in pieces of at most `pieceSize`
// bytes, as short reads of a file would hand it over. Never Unreadable.
ScriptLoadResult readScriptText(std::string_view text, TBatch& batch,
                                std::size_t pieceSize = SIZE_MAX,
                                ScriptEncoding* encoding = nullptr);

// A script as a run needs it: the items switched on, each with its row, and the number of rows.
// A run never reads a switched-off item, so such rows cost nothing but their count.
struct RunnableItem {
    std::size_t row = 0;
    TBatchItem item;
    bool operator==(const RunnableItem&) const = default;
};
struct ScriptRun {
    std::size_t rows = 0;
    std::vector<RunnableItem> items; // by row
    bool operator==(const ScriptRun&) const = default;
};
// Reads a script file for a run; `run` is replaced only when the result is Loaded.
ScriptLoadResult readScriptFileForRun(const std::string& path, ScriptRun& run);
// The same over a script held in memory, as readScriptText.
ScriptLoadResult readScriptTextForRun(std::string_view text, ScriptRun& run,
                                      std::size_t pieceSize = SIZE_MAX);

// The whole text of a script: the header and eight lines per item, each ended by CR LF.
std::string scriptText(const TBatch& batch, ScriptEncoding encoding = ScriptEncoding::Utf8);
std::string scriptText(const BatchRows& batch, ScriptEncoding encoding = ScriptEncoding::Utf8);
// True when a script can keep the batch: no field of an item holds a line end.
bool scriptCanHold(const TBatch& batch);
// Writes the script, replacing any existing file atomically. Returns no error or why it failed:
// invalid_argument, with the file untouched, for a batch a script cannot hold (see
// scriptCanHold).
std::error_code writeScriptFile(const std::string& path, const TBatch& batch,
                                ScriptEncoding encoding = ScriptEncoding::Utf8);
std::error_code writeScriptFile(const std::string& path, const BatchRows& batch,
                                ScriptEncoding encoding = ScriptEncoding::Utf8);

// The name with ".tln" appended when its file part has no extension.
std::string withScriptExtension(const std::string& path);
