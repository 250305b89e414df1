#include "platform/process.h"

#include "platform/files.h"
#include "platform/win32/childprocess_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

#include <cwchar>
#include <windows.h>

namespace platform {

using detail::narrow;
using detail::widen;

static bool endsWithIgnoringCase(const std::string& text, const wchar_t* ending) {
    const std::wstring wide = widen(text);
    const std::size_t length = std::wcslen(ending);
    return wide.size() >= length &&
           ::CompareStringOrdinal(wide.c_str() + wide.size() - length, static_cast<int>(length),
                                  ending, static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

static bool hasProgramExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("\\/:", dot) != std::string::npos) {
        return false;
    }
    const std::wstring extension = widen(path.substr(dot));
    for (const wchar_t* known : {L".exe", L".com", L".bat", L".cmd"}) {
        if (::CompareStringOrdinal(extension.c_str(), -1, known, -1, TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

bool isProgramFile(const std::string& path) {
    return isExistingFile(path) && hasProgramExtension(path);
}

std::string findProgram(const std::string& name) {
    // Only an ".exe" is started as a program; batch files, ".com" files and names without an
    // extension are the shell's (see shellOpensNames).
    if (!endsWithIgnoringCase(name, L".exe")) {
        return {};
    }
    // A name with a folder part is a path; a bare one is looked up as the system does.
    if (name.find_first_of("\\/:") != std::string::npos) {
        const std::string path = absolutePath(name);
        return isProgramFile(path) ? path : std::string();
    }
    const std::wstring wideName = widen(name);
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::SearchPathW(nullptr, wideName.c_str(), nullptr, MAX_PATH, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        return {};
    }
    const std::string found = narrow(std::wstring_view(buffer, n));
    return isProgramFile(found) ? found : std::string();
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const std::wstring wide = widen(path);
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(n < size ? n : 0);
    return full.empty() ? path : narrow(full);
}

std::string runCommandLine(const std::string& name, const std::string& parameterText) {
    // Quoted, so that a name with blanks is never read as a shorter program plus arguments.
    std::string line = "\"" + name + "\" " + parameterText;
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!line.empty() && isBlank(line.back())) {
        line.pop_back();
    }
    return line;
}

namespace {

// One argument as the C runtime's command-line splitter gives it back: quoted when it holds a
// blank or a quote (or is empty), with backslashes doubled only where they precede a quote.
std::string quotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string commandLineOf(const ProcessStart& start) {
    if (!start.commandLine.empty()) {
        return start.commandLine;
    }
    std::string line;
    for (const std::string& argument : start.arguments) {
        line += (line.empty() ? "" : " ") + quotedArgument(argument);
    }
    return line;
}

DWORD priorityClassOf(ProcessPriority priority) {
    switch (priority) {
    case ProcessPriority::Idle:
        return IDLE_PRIORITY_CLASS;
    case ProcessPriority::High:
        return HIGH_PRIORITY_CLASS;
    case ProcessPriority::RealTime:
        return REALTIME_PRIORITY_CLASS;
    case ProcessPriority::Normal:
        break;
    }
    return NORMAL_PRIORITY_CLASS;
}

// Applied while the program is still suspended. A refused real-time class falls back to the
// high one; a refused change leaves the normal class and the program still runs.
void applyPriority(HANDLE process, ProcessPriority priority) {
    if (::SetPriorityClass(process, priorityClassOf(priority))) {
        return;
    }
    if (priority == ProcessPriority::RealTime) {
        ::SetPriorityClass(process, HIGH_PRIORITY_CLASS);
    }
}

// Max wins over Min where the caller gave both; with neither the program decides.
void applyWindowState(STARTUPINFOW& info, WindowState state) {
    if (state == WindowState::Default) {
        return;
    }
    info.dwFlags |= STARTF_USESHOWWINDOW;
    info.wShowWindow = state == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWMINIMIZED;
}

// A process that exited with the code STILL_ACTIVE reads like a running one: only the handle's
// state tells them apart.
bool hasEnded(HANDLE process) {
    return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

int exitCodeOf(HANDLE process) {
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) {
        return -1;
    }
    return static_cast<int>(code); // 4294967295 reads as -1, a failed start
}

} // namespace

// The child's process handle, which is signalled when it ends; none when the shell handed a
// document to an application that already ran.
struct ChildProcess::State {
    detail::UniqueHandle process;
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept = default;

bool ChildProcess::started() const {
    return state_ != nullptr;
}

Waitable ChildProcess::endWaitable() const {
    return state_ != nullptr && state_->process.valid()
               ? Waitable::ofSystemObject(reinterpret_cast<std::intptr_t>(state_->process.get()))
               : Waitable();
}

int ChildProcess::endingSignal() const {
    return 0;
}

std::optional<int> ChildProcess::exitCodeIfEnded() {
    if (state_ == nullptr) {
        return std::nullopt;
    }
    if (!state_->process.valid()) {
        return 0;
    }
    if (!hasEnded(state_->process.get())) {
        return std::nullopt;
    }
    return exitCodeOf(state_->process.get());
}

int ChildProcess::waitForExitCode() {
    if (state_ == nullptr) {
        return -1;
    }
    if (!state_->process.valid()) {
        return 0;
    }
    if (::WaitForSingleObject(state_->process.get(), INFINITE) != WAIT_OBJECT_0) {
        return -1;
    }
    return exitCodeOf(state_->process.get());
}

ChildProcess detail::ChildProcessMaker::fromHandle(HANDLE process) {
    ChildProcess child;
    child.state_ = std::make_unique<ChildProcess::State>();
    child.state_->process.reset(process);
    return child;
}

ChildProcess startProcess(const ProcessStart& start) {
    if (start.program.empty() || start.arguments.empty()) {
        return {};
    }
    const std::wstring program = widen(start.program);
    std::wstring commandLine = widen(commandLineOf(start)); // the call may write to it
    const std::wstring folder = widen(start.workingDir);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    applyWindowState(startup, start.windowState);
    PROCESS_INFORMATION created{};
    // Suspended, so that the priority holds from the program's first instruction.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &startup, &created)) {
        return {};
    }
    detail::UniqueHandle process(created.hProcess);
    const detail::UniqueHandle thread(created.hThread);
    applyPriority(process.get(), start.priority);
    if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        ::TerminateProcess(process.get(), static_cast<UINT>(-1));
        return {};
    }
    return detail::ChildProcessMaker::fromHandle(process.release());
}

} // namespace platform
