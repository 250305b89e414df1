#pragma once
#include <string>

class ProgressSink;

// The one progress window of the program (set at start-up; never null while a run can start).
extern ProgressSink* ProgressForm;

// Writes one status line of a run: into the progress window when it exists and messages are on.
void AddStatus(const std::string& text);
