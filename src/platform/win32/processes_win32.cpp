#include "platform/processes.h"

#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

#include <windows.h>

#include <tlhelp32.h>

namespace platform {

using detail::narrow;
using detail::UniqueHandle;

namespace {

// The rights "Kill Process" asks for: terminate, create a thread, and operate on, read and write
// the process's memory. A process that refuses them counts as not found.
constexpr DWORD KillAccess = PROCESS_TERMINATE | PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION |
                             PROCESS_VM_READ | PROCESS_VM_WRITE;

// The system's idle process has no program file; it is listed under the name users know.
constexpr const char* IdleProcessName = "System Idle Process";

std::string fullImageName(HANDLE process) {
    std::wstring buffer(32768, L'\0'); // the longest path the system has
    auto size = static_cast<DWORD>(buffer.size());
    if (!::QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
        return {};
    }
    return narrow(std::wstring_view(buffer.data(), size));
}

// The full path of the process's program file where the process may be asked, else the name the
// snapshot gives.
std::string nameOf(const PROCESSENTRY32W& entry) {
    if (entry.th32ProcessID == 0) {
        return IdleProcessName;
    }
    const UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (process.valid()) {
        std::string full = fullImageName(process.get());
        if (!full.empty()) {
            return full;
        }
    }
    return narrow(entry.szExeFile);
}

std::string filePartOf(const std::string& name) {
    const auto cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the letters a to z are folded; every other byte compares exactly.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// Calls `visit` for every process of a snapshot, in its order. False when no snapshot is taken.
template <class Visit> bool forEachProcess(Visit visit) {
    const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) {
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        visit(entry);
    }
    return true;
}

bool isRunning(HANDLE process) {
    return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

} // namespace

bool listProcesses(std::vector<ProcessEntry>& out, bool fullPath) {
    out.clear();
    return forEachProcess([&](const PROCESSENTRY32W& entry) {
        const std::string name = nameOf(entry);
        out.push_back({fullPath ? name : filePartOf(name), entry.th32ProcessID});
    });
}

bool listProcessesNamed(const std::string& fileName, std::vector<ProcessEntry>& out) {
    out.clear();
    return forEachProcess([&](const PROCESSENTRY32W& entry) {
        std::string name = nameOf(entry);
        if (equalsIgnoringAsciiCase(filePartOf(name), fileName)) {
            out.push_back({std::move(name), entry.th32ProcessID});
        }
    });
}

std::uint32_t currentProcessId() {
    return ::GetCurrentProcessId();
}

std::string processRequestMessage(ProcessRequest result) {
    switch (result) {
    case ProcessRequest::Delivered:
        return {};
    case ProcessRequest::NotPermitted:
        return "Access is denied.";
    case ProcessRequest::Ended:
        return "The process has ended.";
    case ProcessRequest::NotOffered:
        return "The request is not supported.";
    }
    return {};
}

// A handle that may only ask about the process and wait for it. While any handle to a process is
// open its id is not given to another, so a later open by the id reaches the same process.
struct ProcessRef::Handle {
    UniqueHandle process;
};

ProcessRef::ProcessRef() = default;
ProcessRef::~ProcessRef() = default;
ProcessRef::ProcessRef(ProcessRef&& other) noexcept = default;
ProcessRef& ProcessRef::operator=(ProcessRef&& other) noexcept = default;

bool ProcessRef::isOpen() const {
    return handle_ != nullptr;
}

ProcessRef ProcessRef::open(std::uint32_t pid) {
    ProcessRef ref;
    UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process.valid() || !isRunning(process.get())) {
        return ref;
    }
    ref.handle_ = std::make_unique<Handle>();
    ref.handle_->process = std::move(process);
    ref.pid_ = pid;
    return ref;
}

std::string ProcessRef::name() const {
    if (handle_ == nullptr || !isRunning(handle_->process.get())) {
        return {};
    }
    return fullImageName(handle_->process.get());
}

// Once opened with the rights asked for, the process counts as killed, whatever the termination
// then gives.
ProcessRequest ProcessRef::kill() const {
    if (handle_ == nullptr || !isRunning(handle_->process.get())) {
        return ProcessRequest::Ended;
    }
    const UniqueHandle process(::OpenProcess(KillAccess, FALSE, pid_));
    if (!process.valid()) {
        return ProcessRequest::NotPermitted;
    }
    ::TerminateProcess(process.get(), 0);
    return ProcessRequest::Delivered;
}

// A program here is asked to end only through its windows (DesktopSession::requestClose); one
// without a window is left alone.
ProcessRequest ProcessRef::terminate() const {
    return ProcessRequest::NotOffered;
}

} // namespace platform
