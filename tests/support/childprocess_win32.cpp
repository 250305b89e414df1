// The child-process helper on Windows: CreateProcessW with pipes for the outputs.
#include "support/childprocess.h"

#include <windows.h>

#include <psapi.h>

#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The first call only measures the converted size; the second converts. An empty input returns
// early, since a zero-length conversion reports failure.
std::wstring widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// One argument as the C runtime's splitter gives it back.
std::string quoted(const std::string& argument) {
    // Empty arguments are always quoted, because bare they would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        return argument;
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        // Backslashes are only counted here, because their meaning depends on what follows them.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote; elsewhere they
        // stay literal. For example, a\"b becomes "a\\\"b", which the splitter turns back into
        // a\"b.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    // Ordinal and case-insensitive, as Windows matches variable names.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This process's environment with the changes applied, as a block for CreateProcessW.
std::wstring environmentBlock(const Environment& changes) {
    std::vector<std::wstring> entries;
    wchar_t* current = ::GetEnvironmentStringsW();
    // The block is a run of NUL-ended strings closed by an empty one.
    for (const wchar_t* entry = current; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : changes) {
        const std::wstring wideName = widen(name);
        std::erase_if(entries, [&](const std::wstring& entry) {
            const auto equals = entry.find(L'=', 1); // names of drives' folders start with '='
            return sameNameIgnoringCase(entry.substr(0, equals), wideName);
        });
        // Any existing entry is removed first; a nullopt value just leaves the variable out.
        if (value) {
            entries.push_back(wideName + L"=" + widen(*value));
        }
    }
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block.push_back(L'\0');
    }
    // The extra NUL ends the block.
    block.push_back(L'\0');
    return block;
}

// A pipe whose write end the child inherits.
bool makeOutputPipe(HANDLE& readEnd, HANDLE& writeEnd) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        return false;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    return true;
}

HANDLE inheritableNul() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // NUL is opened for writing too, because it also serves as standard error when that is neither
    // merged nor captured.
    return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inheritable, OPEN_EXISTING, 0, nullptr);
}

void closeHandle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    // Set to null so a second close of the same variable does nothing.
    handle = nullptr;
}

// Bytes waiting in the pipe; nullopt once its writers are all gone and it is empty.
std::optional<DWORD> available(HANDLE pipe) {
    DWORD bytes = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr)) {
        return std::nullopt;
    }
    return bytes;
}

bool readSome(HANDLE pipe, DWORD bytes, std::string& into) {
    std::string chunk(bytes, '\0');
    DWORD got = 0;
    // ReadFile blocks until some bytes arrive or the writers are gone; failure or zero bytes
    // counts as the end.
    if (!::ReadFile(pipe, chunk.data(), bytes, &got, nullptr) || got == 0) {
        return false;
    }
    into.append(chunk.data(), got);
    return true;
}

std::string readToEnd(HANDLE pipe) {
    std::string text;
    // Ends at once for a null pipe, such as errors_ when standard error was not captured.
    while (pipe != nullptr && readSome(pipe, 4096, text)) {
    }
    return text;
}

// Polls the pipe until `done` says so, its writers are gone or the time is up. False when no
// more comes.
template <class Done>
bool readWhile(HANDLE pipe, std::string& buffer, Clock::time_point deadline, Done done) {
    // done is tested first, so a line already buffered returns without touching the pipe. Only the
    // bytes PeekNamedPipe reports are read, so ReadFile never blocks past the deadline.
    while (!done()) {
        const auto bytes = available(pipe);
        if (!bytes) {
            return false;
        }
        if (*bytes > 0) {
            if (!readSome(pipe, *bytes, buffer)) {
                return false;
            }
            // After a read the loop tests done again before it looks at the clock.
            continue;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        ::Sleep(5);
    }
    return true;
}

DWORD msUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : ChildProcess(program, args, Options{}) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options) {
    if (options.uid) {
        // Returns with pid_ -1 and no handles, so reads and waitExit all give nullopt.
        return; // no other user to run as here
    }
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!makeOutputPipe(outRead, outWrite) ||
        (options.captureStderr && !makeOutputPipe(errRead, errWrite))) {
        closeHandle(outRead);
        closeHandle(outWrite);
        return;
    }
    HANDLE input = inheritableNul();
    HANDLE childOut = outWrite;
    HANDLE goneRead = nullptr, goneWrite = nullptr;
    // If this pipe cannot be made, the child writes to the normal output pipe.
    if (options.outputReaderGone && makeOutputPipe(goneRead, goneWrite)) {
        closeHandle(goneRead); // every write to it then fails
        childOut = goneWrite;
    }
    // With neither option, standard error goes to NUL rather than to the test's own.
    HANDLE childErr = options.mergeStderr ? outWrite : options.captureStderr ? errWrite : input;

    std::string line = quoted(options.argv0.empty() ? program : options.argv0);
    for (const std::string& arg : args) {
        line += " " + quoted(arg);
    }
    std::wstring commandLine = widen(line);
    std::wstring environment = environmentBlock(options.env);
    const std::wstring application = widen(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    PROCESS_INFORMATION started{};
    // A bare name is looked up as the system does when the command line names the program.
    const bool named = options.argv0.empty();
    // With no argv0, the application name is null, so CreateProcessW takes the program from the
    // first command-line token and searches for it. With argv0 set, that token is only the name
    // the program sees. Handle inheritance must be on for the standard handles to reach the child.
    if (::CreateProcessW(named ? nullptr : application.c_str(), commandLine.data(), nullptr,
                         nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                         &startup, &started)) {
        ::CloseHandle(started.hThread);
        process_ = started.hProcess;
        pid_ = static_cast<pid_t>(started.dwProcessId);
        output_ = outRead;
        errors_ = errRead;
        // Ownership passes to the object; nulling them keeps the loop below from closing them.
        outRead = errRead = nullptr;
    }
    // Closing the parent's write ends lets the pipes break when the child exits; after a failed
    // start, every handle is closed and pid_ stays -1.
    for (HANDLE* handle : {&outRead, &outWrite, &errRead, &errWrite, &input, &goneWrite}) {
        closeHandle(*handle);
    }
}

ChildProcess::~ChildProcess() {
    if (process_ != nullptr) {
        // A zero wait that times out means the process still runs.
        if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_, 137);
            ::WaitForSingleObject(process_, INFINITE);
        }
        ::CloseHandle(process_);
    }
    closeHandle(output_);
    closeHandle(errors_);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (output_ == nullptr || !readWhile(output_, buffer_, deadline,
                                         [&] { return buffer_.find('\n') != std::string::npos; })) {
        return std::nullopt;
    }
    const auto end = buffer_.find('\n');
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // Strips the CR of a CR LF line end.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> ChildProcess::readAll(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    if (output_ == nullptr) {
        return std::nullopt;
    }
    // done is never true, so it reads until the pipe breaks or the deadline passes.
    readWhile(output_, buffer_, deadline, [] { return false; });
    // A value here means writers still hold the pipe, so the output did not end in time; buffer_
    // keeps what was read.
    if (available(output_)) {
        return std::nullopt; // still open when the time was up
    }
    return std::exchange(buffer_, {});
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
    if (process_ == nullptr) {
        return std::nullopt;
    }
    if (::WaitForSingleObject(process_, msUntil(Clock::now() + timeout)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    // Here status_ is the exit code itself, not a POSIX wait status.
    reaped_ = true;
    status_ = static_cast<int>(code);
    return status_;
}

bool ChildProcess::running() {
    // A finished process stays signalled, so this holds after finish or waitExit as well.
    return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

void ChildProcess::signal(int number) {
    if (running()) {
        ::TerminateProcess(process_, static_cast<UINT>(128 + number));
    }
}

ProcessResult ChildProcess::finish() {
    ProcessResult result;
    // Both pipes at once: a child that fills the one nobody reads would wait forever.
    std::string errors;
    // The thread drains standard error while this thread drains standard output; with no error
    // pipe, it returns empty at once.
    std::thread errorReader([&] { errors = readToEnd(errors_); });
    // buffer_ comes first, so text readLine had already read is kept in order.
    result.out = std::exchange(buffer_, {}) + readToEnd(output_);
    errorReader.join();
    result.err = std::move(errors);
    if (process_ != nullptr && ::WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        result.exitCode = static_cast<int>(code);
        PROCESS_MEMORY_COUNTERS memory{};
        if (::GetProcessMemoryInfo(process_, &memory, sizeof memory)) {
            // PeakWorkingSetSize is in bytes.
            result.peakKilobytes = static_cast<long>(memory.PeakWorkingSetSize / 1024);
        }
        reaped_ = true;
        status_ = result.exitCode;
    }
    return result;
}

std::optional<int> waitForChild(pid_t pid, std::chrono::milliseconds timeout) {
    // SYNCHRONIZE allows the wait and the limited query right allows GetExitCodeProcess; an id
    // with no process behind it gives nullopt.
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                   static_cast<DWORD>(pid));
    if (process == nullptr) {
        return std::nullopt;
    }
    std::optional<int> status;
    if (::WaitForSingleObject(process, msUntil(Clock::now() + timeout)) == WAIT_OBJECT_0) {
        DWORD code = 0;
        ::GetExitCodeProcess(process, &code);
        status = static_cast<int>(code);
    }
    ::CloseHandle(process);
    return status;
}
