#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/processes.h"

struct TProcessEntry {
    std::string Name;
    std::uint32_t ID = 0;
};
using TProcessList = std::vector<TProcessEntry>;

// Fills List with the running processes in ascending id order: the full path of each program
// where it can be read (see platform::listProcesses), or only its file name with FullPath false.
// Raises std::runtime_error when the process list cannot be read.
void EnumerateProcesses(TProcessList& List, bool FullPath);

// A snapshot of the running processes.
class TProcesses {
  public:
    // Takes the snapshot afresh; an error shows a message box and keeps what was listed.
    void GetInfo();
    int ProcessCount() const { return static_cast<int>(List.size()); }
    // The id of the first entry whose name equals Name, ASCII case ignored; -1 when none.
    std::int64_t GetProcessID(const std::string& Name) const;
    // The id of entry Index; -1 when Index is out of range.
    std::int64_t GetProcessIDAt(int Index) const;
    // The name of entry Index; empty when Index is out of range.
    std::string GetProcessName(int Index) const;

  private:
    TProcessList List;
};

// The running processes "End Process" and "Kill Process" would offer a request to for this file
// name (ASCII case ignored), in ascending id order; the running program itself is never among
// them. False when the process list cannot be read.
bool MatchingProcesses(const std::string& Name, std::vector<platform::ProcessEntry>& out);

// Terminates the first running process with this file name that may be signalled.
bool KillProcess(const std::string& Name);
// Asks the first running process with this file name to close.
bool EndProcess(const std::string& Name);
// The name "End Process" and "Kill Process" look for: a path whose folder exists is cut to its
// file name; any other text stays whole.
std::string ProcessFileName(const std::string& path);
