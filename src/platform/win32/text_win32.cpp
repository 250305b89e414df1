/*
 * Converts between the program's UTF-8 and the system's UTF-16, and maps system error codes to
 * errno values or std::error_code. Each conversion runs the system converter twice: first with no
 * buffer to learn the length, then into a string of exactly that length.
 */
#include "platform/win32/text_win32.h"

#include <cerrno>
#include <climits>
#include <memory>
#include <windows.h>

#include <shellapi.h>

namespace platform::detail {

std::wstring widen(std::string_view utf8) {
    // The system calls take an int length, so a longer text cannot be passed and comes back empty,
    // as an empty one does.
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // When this length query fails it gives 0, so the result is an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::vector<std::string> argumentsOfCommandLine(const wchar_t* commandLine) {
    int count = 0;
    const auto freeList = [](wchar_t** list) { ::LocalFree(list); };
    const std::unique_ptr<wchar_t*, decltype(freeList)> list(
        ::CommandLineToArgvW(commandLine, &count), freeList);
    std::vector<std::string> arguments;
    // Index 0 is the program's name and is skipped. A null list, from a failed split, gives no
    // arguments. The list is freed with LocalFree by the unique_ptr's deleter.
    for (int i = 1; list != nullptr && i < count; ++i) {
        arguments.push_back(narrow(list.get()[i]));
    }
    return arguments;
}

int errnoOf(unsigned long systemError) {
    switch (systemError) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    // Any code not listed above is reported as EIO.
    default:
        return EIO;
    }
}

int errnoOfLastError() {
    return errnoOf(::GetLastError());
}

// This must be called before any other system call, because that call may overwrite GetLastError.
std::error_code lastSystemError() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

} // namespace platform::detail
