#include "platform/console.h"

#include "platform/win32/stopsignal_win32.h"
#include "platform/win32/text_win32.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <windows.h>

namespace platform {

namespace {
std::atomic<bool>* stopFlag = nullptr;
std::atomic<int> stopCount{0};
std::atomic<bool> runUnderWay{false};
std::atomic<bool> terminated{false};
std::mutex writing;
std::string stdoutError; // guarded by `writing`

// Set with the stop flag, so a wait wakes at once (see detail::stopEvent).
HANDLE stopSignalled = nullptr;

// Sets the stop flag and wakes a wait for a started program.
void requestStop() {
    stopFlag->store(true);
    ::SetEvent(stopSignalled);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void rememberError(DWORD which) {
    if (which == STD_OUTPUT_HANDLE && stdoutError.empty()) {
        stdoutError = std::strerror(detail::errnoOfLastError());
    }
}

// A console shows characters, not bytes: the text goes to it in UTF-16, whatever code page the
// console was set to.
void writeToConsole(DWORD which, HANDLE handle, std::string_view text) {
    const std::wstring wide = detail::widen(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(rest.size() > 16384 ? 16384 : rest.size());
        if (!::WriteConsoleW(handle, rest.data(), piece, &written, nullptr) || written == 0) {
            rememberError(which);
            return;
        }
        rest.remove_prefix(written);
    }
}

// Writes the bytes as they are to a pipe or file: it gets the program's UTF-8. Errors on
// standard output are remembered for the caller (see stdoutWriteError).
void writeAll(DWORD which, std::string_view text) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return;
    }
    if (isConsole(handle)) {
        writeToConsole(which, handle, text);
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(text.size() > (1u << 30) ? (1u << 30) : text.size());
        if (!::WriteFile(handle, text.data(), piece, &written, nullptr) || written == 0) {
            rememberError(which);
            return;
        }
        text.remove_prefix(written);
    }
}

BOOL WINAPI onConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // A first Ctrl+C asks the run to stop; a second one ends the program as usual.
        if (stopCount.fetch_add(1) == 0 && stopFlag != nullptr) {
            requestStop();
            return TRUE;
        }
        return FALSE;
    }
    if (event == CTRL_CLOSE_EVENT && runUnderWay.load() && stopFlag != nullptr) {
        terminated.store(true);
        requestStop();
    }
    return FALSE;
}
} // namespace

void writeStdout(std::string_view text) {
    const std::lock_guard lock(writing);
    writeAll(STD_OUTPUT_HANDLE, text);
}

void writeStderr(std::string_view text) {
    const std::lock_guard lock(writing);
    writeAll(STD_ERROR_HANDLE, text);
}

bool stderrIsTerminal() {
    return isConsole(::GetStdHandle(STD_ERROR_HANDLE));
}

bool stdoutIsTerminal() {
    return isConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
}

std::string stdoutWriteError() {
    const std::lock_guard lock(writing);
    return stdoutError;
}

// Each call writes its whole lines in one write, so nothing is held back here.
void writeStdoutLines(std::string_view lines) {
    writeStdout(lines);
}

void flushStdout() {}

void installStopHandler(std::atomic<bool>* flag) {
    if (stopSignalled == nullptr) {
        // Auto-reset: each stop wakes one wait, which then sees the flag.
        stopSignalled = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    stopFlag = flag;
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void setRunUnderWay(bool underWay) {
    runUnderWay.store(underWay);
}

void endIfTerminated() {
    if (terminated.load()) {
        ::ExitProcess(1);
    }
}

// Windows has no signal for a closed pipe: a failed write is only an error result.
void keepRunningOnClosedOutput() {}

HANDLE detail::stopEvent() {
    return stopSignalled;
}

} // namespace platform
