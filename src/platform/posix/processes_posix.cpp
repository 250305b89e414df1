#include "platform/processes.h"

#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A /proc entry name made of digits only, as a process id.
bool parsePid(const char* text, std::uint32_t& pid) {
    if (*text == '\0') {
        return false;
    }
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    pid = static_cast<std::uint32_t>(value);
    return true;
}

// Reads a small /proc file through the open /proc/<pid> folder.
std::string readSmallFile(int dirFd, const char* name) {
    UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() >= 65536) {
            break; // only the first word of a command line is wanted
        }
    }
    return text;
}

// The program file, unless its owner hides it from us (another user's process).
std::string executablePath(int dirFd) {
    std::string path(4096, '\0');
    const ssize_t n = ::readlinkat(dirFd, "exe", path.data(), path.size());
    if (n <= 0) {
        return {};
    }
    path.resize(static_cast<std::size_t>(n));
    // A program file replaced while running (an update) still names the program.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted)) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

std::string firstCommandWord(int dirFd) {
    const std::string cmdline = readSmallFile(dirFd, "cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string kernelName(int dirFd) {
    std::string comm = readSmallFile(dirFd, "comm");
    while (!comm.empty() && comm.back() == '\n') {
        comm.pop_back();
    }
    return comm;
}

std::string nameOf(int dirFd) {
    if (std::string path = executablePath(dirFd); !path.empty()) {
        return path;
    }
    if (std::string word = firstCommandWord(dirFd); !word.empty()) {
        return word;
    }
    return kernelName(dirFd);
}

// The program file of the process `pid` (its /proc entry name) into `path`, whose buffer is
// kept from one process to the next; false when it cannot be read.
bool readExecutablePath(int procFd, const char* pid, std::string& path) {
    char link[300]; // the entry name and "/exe"; an entry name is at most 255 bytes
    std::snprintf(link, sizeof link, "%s/exe", pid);
    path.resize(4096);
    const ssize_t n = ::readlinkat(procFd, link, path.data(), path.size());
    if (n <= 0) {
        path.clear();
        return false;
    }
    path.resize(static_cast<std::size_t>(n));
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted)) {
        path.resize(path.size() - deleted.size());
    }
    return true;
}

// Kernel threads and other users' processes, whose program file cannot be read, are named by
// the first word of their command line, else by their kernel name (as nameOf does), each read
// by one call. False when the first word does not fit in one read; a process that ended gets
// an empty name.
bool readShortName(int procFd, const char* pid, std::string& name) {
    char path[48];
    char text[4096];
    std::snprintf(path, sizeof path, "%s/cmdline", pid);
    UniqueFd cmdline(::openat(procFd, path, O_RDONLY | O_CLOEXEC));
    const ssize_t n = cmdline.valid() ? ::read(cmdline.get(), text, sizeof text) : 0;
    if (n > 0) {
        const auto* end =
            static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(n)));
        if (end == nullptr) {
            return false;
        }
        if (end != text) {
            name.assign(text, static_cast<std::size_t>(end - text));
            return true;
        }
    }
    std::snprintf(path, sizeof path, "%s/comm", pid);
    UniqueFd comm(::openat(procFd, path, O_RDONLY | O_CLOEXEC));
    const ssize_t m = comm.valid() ? ::read(comm.get(), text, sizeof text) : 0;
    name.assign(text, m > 0 ? static_cast<std::size_t>(m) : 0);
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return true;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view fileNameView(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string fileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

UniqueFd openProcFolder(std::uint32_t pid) {
    const std::string path = "/proc/" + std::to_string(pid);
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

std::uint32_t currentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

bool listProcesses(std::vector<ProcessEntry>& out, bool fullPath) {
    std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    if (!proc) {
        return false;
    }
    std::vector<ProcessEntry> found;
    while (const dirent* entry = ::readdir(proc.get())) {
        ProcessEntry process;
        if (!parsePid(entry->d_name, process.pid)) {
            continue;
        }
        UniqueFd dir(
            ::openat(::dirfd(proc.get()), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) {
            continue; // ended while we looked
        }
        process.name = nameOf(dir.get());
        if (!fullPath) {
            process.name = fileNamePart(process.name);
        }
        found.push_back(std::move(process));
    }
    // /proc lists processes in ascending id order already; sorting keeps that a promise.
    std::stable_sort(found.begin(), found.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    out.insert(out.end(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
    return true;
}

bool listProcessesNamed(const std::string& fileName, std::vector<ProcessEntry>& out) {
    std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    if (!proc) {
        return false;
    }
    const int procFd = ::dirfd(proc.get());
    std::vector<ProcessEntry> found;
    std::string name;
    name.reserve(4096);
    while (const dirent* entry = ::readdir(proc.get())) {
        std::uint32_t pid = 0;
        if (!parsePid(entry->d_name, pid)) {
            continue;
        }
        if (!readExecutablePath(procFd, entry->d_name, name) &&
            !readShortName(procFd, entry->d_name, name)) {
            // A first word too long for the buffer: read as listProcesses reads it.
            UniqueFd dir(::openat(procFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!dir.valid()) {
                continue; // ended while we looked
            }
            name = nameOf(dir.get());
        }
        if (equalsIgnoringAsciiCase(fileNameView(name), fileName)) {
            found.push_back({name, pid});
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    out.insert(out.end(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
    return true;
}

struct ProcessRef::Handle {
    UniqueFd pidfd;
};

namespace {

ProcessRequest sendSignal(int pidfd, int number) {
    if (::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0u) == 0) {
        return ProcessRequest::Delivered;
    }
    return errno == EPERM ? ProcessRequest::NotPermitted : ProcessRequest::Ended;
}

} // namespace

std::string processRequestMessage(ProcessRequest result) {
    switch (result) {
    case ProcessRequest::Delivered:
        return {};
    case ProcessRequest::NotPermitted:
        return std::strerror(EPERM);
    case ProcessRequest::Ended:
        return std::strerror(ESRCH);
    case ProcessRequest::NotOffered:
        return std::strerror(ENOTSUP);
    }
    return {};
}

ProcessRef::ProcessRef() = default;
ProcessRef::~ProcessRef() = default;
ProcessRef::ProcessRef(ProcessRef&& other) noexcept = default;
ProcessRef& ProcessRef::operator=(ProcessRef&& other) noexcept = default;

bool ProcessRef::isOpen() const {
    return handle_ != nullptr;
}

ProcessRef ProcessRef::open(std::uint32_t pid) {
    ProcessRef ref;
    ref.pid_ = pid;
    if (pid == 0 || pid > 0x7FFFFFFFu) {
        return ref;
    }
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u);
    if (fd >= 0) {
        ref.handle_ = std::make_unique<Handle>(Handle{UniqueFd(static_cast<int>(fd))});
        ::fcntl(ref.handle_->pidfd.get(), F_SETFD, FD_CLOEXEC);
    }
    return ref;
}

std::string ProcessRef::name() const {
    if (!isOpen()) {
        return {};
    }
    const UniqueFd dir = openProcFolder(pid_);
    if (!dir.valid()) {
        return {};
    }
    std::string result = nameOf(dir.get());
    // The pid may have been reused between opening the folder and now; the descriptor tells.
    if (sendSignal(handle_->pidfd.get(), 0) == ProcessRequest::Ended) {
        return {};
    }
    return result;
}

ProcessRequest ProcessRef::kill() const {
    return isOpen() ? sendSignal(handle_->pidfd.get(), SIGKILL) : ProcessRequest::Ended;
}

ProcessRequest ProcessRef::terminate() const {
    return isOpen() ? sendSignal(handle_->pidfd.get(), SIGTERM) : ProcessRequest::Ended;
}

} // namespace platform
