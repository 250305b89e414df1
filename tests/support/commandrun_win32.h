#pragma once
// Runs a Windows command line to its end, for the tests that start tasklane.exe and the
// installer under Wine.
#include "platform/files.h"
#include "platform/win32/text_win32.h"

#include <gtest/gtest.h>

#include <string>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct Finished {
    DWORD exitCode = 0;
    std::string output;
};

// Runs a command line with standard output and error going to a file, as a pipe would get
// them, and waits for it to end.
inline Finished runCommand(const std::wstring& commandLine, const std::string& outputFile) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output =
        ::CreateFileW(platform::detail::widen(outputFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = output;
    start.hStdError = output;
    PROCESS_INFORMATION started{};
    std::wstring line = commandLine;
    const BOOL ok = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, nullptr, &start, &started);
    ::CloseHandle(output);
    Finished finished;
    EXPECT_TRUE(ok) << ::GetLastError();
    if (ok) {
        EXPECT_EQ(::WaitForSingleObject(started.hProcess, 120000), WAIT_OBJECT_0);
        ::GetExitCodeProcess(started.hProcess, &finished.exitCode);
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
    }
    EXPECT_FALSE(platform::readWholeFile(outputFile, finished.output));
    return finished;
}
