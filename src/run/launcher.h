#pragma once
#include <string>

// Exit code reported for a program that is still running.
inline constexpr int StillActive = 259;

// Starts a program or opens a document. Returns -1 when nothing started, the exit code after a
// completed wait, StillActive while the program still runs, 128 + signal when a signal ended it.
int LaunchProgram(const std::string& FileName, const std::string& WorkingDir,
                  const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                  bool Wait);

// Opens a document, folder or address with the desktop's opener, never as a program; false when
// nothing could be started. The opener is not waited for.
bool OpenWithDesktop(const std::string& target);
