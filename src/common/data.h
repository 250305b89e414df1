#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class EventPump;
class MessageSink;
class TFileCopy;
class TClipboard;

// ---- start-up globals ----
extern std::string ProgramDir;  // folder of the program, with a trailing separator
extern std::string DesktopDir;  // the user's desktop folder, no trailing separator
extern std::string StartupDir;  // the folder of programs started at log-in
extern std::string StartupFile; // script path taken from the command line
extern bool ExecuteMode;
extern bool EditMode;
// A program a "Run" item waited for that failed (non-zero exit code, ended by a signal) fails the
// item; set for command-line runs with "--exit-status".
extern bool CountFailedPrograms;
// The program's command-line arguments, the program name not counted.
extern std::vector<std::string> CommandLineArgs;

// ---- shared flags ----
// Set by the progress window's stop button (or Ctrl+C headless); cleared by each run.
extern std::atomic<bool> StopRequested;
// Set once by the main window's close handler.
extern std::atomic<bool> Closing;

// ---- shared objects, alive from data_GetMem to data_FreeMem ----
// Owned here, so whatever is still alive at exit is freed too; callers that keep a pointer
// take .get() and must not outlive data_FreeMem.
using TStringList = std::vector<std::string>;
extern std::unique_ptr<TStringList> WorkList;
extern std::unique_ptr<TFileCopy> FileCopier;
extern std::unique_ptr<TClipboard> TheClipboard;

// ---- windows the core talks to (set at start-up: Qt windows or the console) ----
extern MessageSink* Messages;
extern EventPump* Pump;

// Creates the shared objects. Shows "Critical Error #1!" and ends the process (exit code 0)
// when that fails.
void data_GetMem();
void data_FreeMem();

// The fixed message boxes: errors 1 to 8 (8: a script over the size the program reads) and
// information 0 and 1; other codes show an empty text.
void data_ShowError(int code);
void data_ShowInfo(int code);
std::string data_ErrorText(int code);
std::string data_InfoText(int code);
