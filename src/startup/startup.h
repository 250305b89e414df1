#pragma once
#include "run/failurenotice.h"

#include <optional>

class WindowSystem;

// The whole program: help and version first, then folders, settings, command line, then a run or
// the editor. `windows` is null when there is no display. Returns the exit code, always 0.
int RunTasklane(int argc, char** argv, WindowSystem* windows);

// Answers "--help", "-h", "--version" and "--dry-run" on standard output and returns the exit
// code, 0; nullopt for every other start. Needs no display and writes no settings, so the caller
// decides with it before any window system is created.
std::optional<int> AnswerInformationRequest(int argc, char** argv);

// The notice to show when this start is the helper that tells a failure nobody saw (see
// NoticeSwitch); nullopt for every other start.
std::optional<FailureNotice> FailureNoticeRequest(int argc, char** argv);
