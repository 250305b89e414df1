#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::string name; // see listProcesses
    std::uint32_t pid = 0;
};

// Every running process in the system's order (ascending ids on Linux, the snapshot's order on
// Windows). The name is the full path of its program file
// where that can be read, else the first word of its command line, else the kernel's short
// name; with fullPath false only the file-name part of it. False when the list cannot be read.
bool listProcesses(std::vector<ProcessEntry>& out, bool fullPath);
// The running processes whose name (full path form, as above) has the file-name part
// `fileName`, ASCII letter case ignored, in the order of listProcesses. Reads the one link that
// names the program for most processes and keeps only the matches. False when the list cannot be
// read.
bool listProcessesNamed(const std::string& fileName, std::vector<ProcessEntry>& out);

// The id of this process.
std::uint32_t currentProcessId();

// What became of a request to a process.
enum class ProcessRequest {
    Delivered,
    NotPermitted, // we may not send it to this process
    Ended,        // the process has ended
    NotOffered,   // the system has no such request (Windows asks a program to end only
                  // through its windows)
};
// The system's words for a request that was not delivered ("Operation not permitted").
std::string processRequestMessage(ProcessRequest result);

// One process held open: once open, a request can only reach this process, never a later one
// that reuses its id.
class ProcessRef {
  public:
    ProcessRef();
    ~ProcessRef();
    ProcessRef(ProcessRef&& other) noexcept;
    ProcessRef& operator=(ProcessRef&& other) noexcept;
    ProcessRef(const ProcessRef&) = delete;
    ProcessRef& operator=(const ProcessRef&) = delete;

    // Not open when the process no longer exists.
    static ProcessRef open(std::uint32_t pid);

    bool isOpen() const;
    std::uint32_t pid() const { return pid_; }
    // The name listProcesses gives it (full path form), read after opening so that it belongs
    // to this process; empty once it has ended.
    std::string name() const;

    ProcessRequest kill() const;      // ends it at once
    ProcessRequest terminate() const; // asks it to end, where the system has such a request

  private:
    struct Handle; // the system's reference to the process
    std::unique_ptr<Handle> handle_;
    std::uint32_t pid_ = 0;
};

} // namespace platform
