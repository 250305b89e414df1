#pragma once
// Shared pieces of the launcher tests: scoped environment changes, the
// record the launch_probe helper writes, and looks at /proc for started processes.
#include "support/scopedenv.h"
#include "support/tempdir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace launchtest {

inline const std::string HelpersDir = TASKLANE_TEST_HELPERS;
inline const std::string ProbeProgram = HelpersDir + "/launch_probe";
inline const std::string SleeperProgram = HelpersDir + "/run_until_killed";

using ::ScopedEnv;

inline void writeWhole(const std::string& path, const std::string& contents, mode_t mode = 0644) {
    writeFile(path, contents);
    ::chmod(path.c_str(), mode);
}

// Polls for a condition with a generous limit; true as soon as it holds.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What launch_probe recorded about itself.
struct ProbeRecord {
    int pid = 0;
    std::string cwd;
    int nice = 0;
    std::string policy;
    std::vector<std::string> args;
};

inline std::optional<ProbeRecord> readProbeRecord(const std::string& path) {
    const std::string text = readFile(path);
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (auto end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 5) {
        return std::nullopt;
    }
    ProbeRecord record;
    record.pid = std::stoi(fields[0]);
    record.cwd = fields[1];
    record.nice = std::stoi(fields[2]);
    record.policy = fields[3];
    record.args.assign(fields.begin() + 4, fields.end());
    return record;
}

// The state letter of /proc/<pid>/stat ('Z' for a zombie); nothing when there is no entry.
inline std::optional<char> processState(int pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size()) {
        return std::nullopt;
    }
    return stat[paren + 2];
}

inline bool isRunning(int pid) {
    const auto state = processState(pid);
    return state && *state != 'Z' && *state != 'X';
}

// Gone from /proc: ended and reaped, no zombie left.
inline bool isGone(int pid) {
    return !processState(pid).has_value();
}

inline int readPidFile(const std::string& path) {
    int pid = 0;
    eventually([&] {
        const std::string text = readFile(path);
        pid = text.empty() ? 0 : std::atoi(text.c_str());
        return pid > 0;
    });
    return pid;
}

// Ends a process the test started and left running.
inline void killAndForget(int pid) {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
    }
}

} // namespace launchtest
