#pragma once
#include "support/tempdir.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program the tests start: its standard output comes through a pipe, it is killed and reaped
// when the object goes if it still runs.
class ChildProcess {
  public:
    struct Options {
        std::string argv0;                                     // empty: the program path
        std::map<std::string, std::optional<std::string>> env; // nullopt removes a variable
        std::optional<uid_t> uid;                              // run as this user (and its group)
        bool mergeStderr = false;
    };

    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const Options& options);
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next line of its output (without the line end); nullopt at its end or after `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Everything it writes until it closes its output; nullopt when that takes longer.
    std::optional<std::string> readAll(std::chrono::milliseconds timeout);
    // Its wait status once it ended within `timeout`.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    bool running();

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool reaped_ = false;
};

// Waits for a child (of this process) to end; its wait status, nullopt after `timeout`.
std::optional<int> waitForChild(pid_t pid, std::chrono::milliseconds timeout);

// A copy of a test helper program under a name of its own, so that a look-up by name finds
// only what this test started.
std::string copyHelper(const TempDir& dir, const std::string& helper, const std::string& name);
// Letters only, different for every call.
std::string uniqueLetters(std::size_t count);
