#pragma once
#include "support/tempdir.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#ifdef _WIN32
// Windows has no user numbers: a start that asks for one (Options::uid) is refused there.
using uid_t = unsigned int;
using SystemHandle = void*; // a HANDLE
inline const SystemHandle NoHandle = nullptr;
#else
using SystemHandle = int; // a descriptor
inline constexpr SystemHandle NoHandle = -1;
#endif

// Changes to the inherited environment: nullopt removes a variable.
using Environment = std::map<std::string, std::optional<std::string>>;

// What a program that ran to its end left behind.
struct ProcessResult {
    int exitCode = -1; // 128 + the signal when a signal ended it
    std::string out, err;
    long peakKilobytes = 0; // the largest resident size the program reached
};

// The one helper through which tests start programs: its standard output (and, when asked,
// its standard error on a pipe of its own) comes through a pipe; it is killed and reaped when
// the object goes if it still runs. Standard input is /dev/null (NUL on Windows). On Windows
// the arguments reach the program quoted as its C runtime splits them, a "wait status" is the
// exit code itself, and signal(n) ends the program with exit code 128 + n.
class ChildProcess {
  public:
    struct Options {
        std::string argv0;             // empty: the program path
        Environment env;               // changes to the inherited environment
        std::optional<uid_t> uid;      // run as this user (and its group)
        bool mergeStderr = false;      // standard error into the output pipe
        bool captureStderr = false;    // standard error on a pipe of its own, for finish()
        bool outputReaderGone = false; // standard output: a pipe nobody reads, closed at once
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
    // Reads its output up to the line `wanted`; false when the output ends or `timeout` passes
    // first. A test that must act at a point of the run waits for the line said there.
    bool readUntilLine(const std::string& wanted, std::chrono::milliseconds timeout);
    // Everything it writes until it closes its output; nullopt when that takes longer.
    std::optional<std::string> readAll(std::chrono::milliseconds timeout);
    // Its wait status once it ended within `timeout`.
    std::optional<int> waitExit(std::chrono::milliseconds timeout);
    bool running();
    void signal(int number);
    // Reads both outputs to their end and waits for the program: what it left behind.
    ProcessResult finish();

  private:
    pid_t pid_ = -1;
    SystemHandle process_ = NoHandle; // Windows only: POSIX systems reach the child by its id
    SystemHandle output_ = NoHandle;
    SystemHandle errors_ = NoHandle;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0; // once reaped
};

// Waits for a child (of this process) to end; its wait status, nullopt after `timeout`.
std::optional<int> waitForChild(pid_t pid, std::chrono::milliseconds timeout);

// A copy of a test helper program under a name of its own, so that a look-up by name finds
// only what this test started.
std::string copyHelper(const TempDir& dir, const std::string& helper, const std::string& name);
// Letters only, different for every call.
std::string uniqueLetters(std::size_t count);

// Runs argv[0] with the arguments after it to its end.
ProcessResult runToEnd(const std::vector<std::string>& argv, const Environment& env = {});
