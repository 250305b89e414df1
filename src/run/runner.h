#pragma once
#include <string>

class BatchDocument;

// How a run ended, worst first where several apply: a script that could not be loaded ran
// nothing; a stop outranks a failed item.
enum class RunOutcome { Succeeded, ItemFailed, Stopped, NotLoaded };

// The last status line of a run from the editor whose rows were added, removed, moved or
// replaced while it ran; the run stopped there.
inline constexpr const char* BatchChangedStatus = "Stopped - the batch was changed during the run";

// Runs the enabled items of the batch from top to bottom. A non-empty ScriptPath is run instead:
// its file is loaded for the run (a failed load runs nothing) and the batch is left as it is.
// An error that ends the run counts as a failed item.
RunOutcome Execute(BatchDocument& batch, const std::string& ScriptPath);

// Runs one item and writes its status lines; true when the item did its work. FileName,
// WorkingDir and Parameter have passed ExpandPlaceholders already.
bool ExecuteItem(const std::string& Command, std::string FileName, std::string WorkingDir,
                 std::string Parameter, const std::string& Priority, bool Max, bool Min, bool Wait);
