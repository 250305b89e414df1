// Started by the tests: records how it was started, then ends as told.
//
// The record goes to the file named by TASKLANE_PROBE_OUT, one field a line, in UTF-8: its
// process id, its priority class (hexadecimal), the window state it was asked for ("none" when
// it was given none), its working folder, its command line. TASKLANE_PROBE_SLEEP_MS keeps it
// running that long first (-1: until it is ended); TASKLANE_PROBE_EXIT is its exit code.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[4096];
    const DWORD n = ::GetEnvironmentVariableW(name, value, 4096);
    return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

std::string windowState() {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    ::GetStartupInfoW(&info);
    return (info.dwFlags & STARTF_USESHOWWINDOW) != 0 ? std::to_string(info.wShowWindow) : "none";
}

std::wstring workingFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder, n < MAX_PATH ? n : 0);
}

void writeRecord(const std::wstring& path) {
    const std::string record = std::to_string(::GetCurrentProcessId()) + "\n" +
                               hex(::GetPriorityClass(::GetCurrentProcess())) + "\n" +
                               windowState() + "\n" + utf8(workingFolder()) + "\n" +
                               utf8(::GetCommandLineW()) + "\n";
    // Written under a temporary name first: a test that sees the file sees all of it.
    const std::wstring partial = path + L".part";
    const HANDLE file = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    ::CloseHandle(file);
    ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int main() {
    const std::wstring out = variable(L"TASKLANE_PROBE_OUT");
    if (!out.empty()) {
        writeRecord(out);
    }
    const std::wstring sleep = variable(L"TASKLANE_PROBE_SLEEP_MS");
    if (!sleep.empty()) {
        const long ms = std::wcstol(sleep.c_str(), nullptr, 10);
        ::Sleep(ms < 0 ? INFINITE : static_cast<DWORD>(ms));
    }
    const std::wstring exitCode = variable(L"TASKLANE_PROBE_EXIT");
    return exitCode.empty() ? 0 : static_cast<int>(std::wcstoul(exitCode.c_str(), nullptr, 10));
}
