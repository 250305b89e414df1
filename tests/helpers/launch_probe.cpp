// Started by the launcher tests: records how it was started, then exits as told.
//
// The record goes to the file named by TASKLANE_PROBE_OUT, fields separated by NUL bytes:
// pid, working folder, nice value, scheduling policy, then every argument (argv[0] first).
// TASKLANE_PROBE_EXIT chooses the exit code; TASKLANE_PROBE_SIGNAL makes it end by that signal.
// TASKLANE_PROBE_SIGNALS names a file for the lines of /proc/self/status on its signals: which
// are blocked, ignored and caught when it starts.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string policyName(int policy) {
    switch (policy) {
    case SCHED_OTHER:
        return "other";
    case SCHED_IDLE:
        return "idle";
    case SCHED_RR:
        return "rr";
    case SCHED_FIFO:
        return "fifo";
    case SCHED_BATCH:
        return "batch";
    default:
        return std::to_string(policy);
    }
}

std::string workingFolder() {
    char* cwd = getcwd(nullptr, 0);
    std::string folder = cwd != nullptr ? cwd : "";
    std::free(cwd);
    return folder;
}

void writeRecord(const char* path, int argc, char** argv) {
    std::string record = std::to_string(getpid()) + '\0' + workingFolder() + '\0';
    errno = 0;
    record += std::to_string(getpriority(PRIO_PROCESS, 0)) + '\0';
    record += policyName(sched_getscheduler(0)) + '\0';
    for (int i = 0; i < argc; ++i) {
        record += std::string(argv[i]) + '\0';
    }
    // Written under a temporary name and renamed, so a reader never sees half a record.
    const std::string temporary = std::string(path) + ".part";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::exit(99);
    }
    std::fwrite(record.data(), 1, record.size(), out);
    std::fclose(out);
    std::rename(temporary.c_str(), path);
}

void writeSignalLines(const char* path) {
    std::ifstream status("/proc/self/status");
    std::ofstream out(path);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0 ||
            line.rfind("SigCgt:", 0) == 0) {
            out << line << '\n';
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const char* out = std::getenv("TASKLANE_PROBE_SIGNALS")) {
        writeSignalLines(out);
    }
    if (const char* out = std::getenv("TASKLANE_PROBE_OUT")) {
        writeRecord(out, argc, argv);
    }
    if (const char* sig = std::getenv("TASKLANE_PROBE_SIGNAL")) {
        std::signal(std::atoi(sig), SIG_DFL);
        std::raise(std::atoi(sig));
    }
    const char* code = std::getenv("TASKLANE_PROBE_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
