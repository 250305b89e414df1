#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ProcessEntry {
    std::string name; // see listProcesses
    std::uint32_t pid = 0;
};

// Every running process in ascending id order. The name is the full path of its program file
// where that can be read, else the first word of its command line, else the kernel's short
// name; with fullPath false only the file-name part of it. False when the list cannot be read.
bool listProcesses(std::vector<ProcessEntry>& out, bool fullPath);
// The running processes whose name (full path form, as above) has the file-name part
// `fileName`, ASCII letter case ignored, in ascending id order. Reads the one link that names
// the program for most processes and keeps only the matches. False when the list cannot be read.
bool listProcessesNamed(const std::string& fileName, std::vector<ProcessEntry>& out);

// The id of this process.
std::uint32_t currentProcessId();

// One process held open: once open, a request can only reach this process, never a later one
// that reuses its id.
class ProcessRef {
  public:
    ProcessRef() = default;
    ~ProcessRef();
    ProcessRef(ProcessRef&& other) noexcept;
    ProcessRef& operator=(ProcessRef&& other) noexcept;
    ProcessRef(const ProcessRef&) = delete;
    ProcessRef& operator=(const ProcessRef&) = delete;

    // Not open when the process no longer exists.
    static ProcessRef open(std::uint32_t pid);

    bool isOpen() const { return handle_ >= 0; }
    std::uint32_t pid() const { return pid_; }
    // The name listProcesses gives it (full path form), read after opening so that it belongs
    // to this process; empty once it has ended.
    std::string name() const;

    // Each returns 0 when the request was delivered, EPERM when we may not send it to this
    // process, ESRCH when it has ended.
    int kill() const;      // ends it at once
    int terminate() const; // asks it to end

  private:
    int signal(int number) const;
    int handle_ = -1;
    std::uint32_t pid_ = 0;
};

} // namespace platform
