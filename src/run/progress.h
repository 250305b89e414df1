#pragma once
#include <string>
#include <vector>

class ProgressSink;

// The one progress window of the program (set at start-up; never null while a run can start).
extern ProgressSink* ProgressForm;

// Writes one status line of a run: into the progress window when it exists and messages are on.
void AddStatus(const std::string& text);
// Writes status lines that belong together (see ProgressSink::addStatusLines), on the same terms.
void AddStatusLines(const std::vector<std::string>& lines);
