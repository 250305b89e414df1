/*
 * Keeps the program's state files below the user's data folder. It creates a path's folders one
 * level at a time, holds an exclusive lock on a whole file for as long as a FileLock lives, and
 * appends a record in one write that is undone when it falls short. Failures come back as text
 * that names the path, and an empty string means success.
 */
#include "platform/statefiles.h"

#include "platform/environment.h"
#include "platform/systemerror.h"
#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {
namespace {

std::string lastErrorText(const std::string& path) {
    return path + ": " + errorText(lastError());
}

// OPEN_ALWAYS creates a missing file. Shared read and write let the lock handle and the append
// handles be open on one file at the same time.
HANDLE openShared(const std::string& path, DWORD access) {
    return CreateFileW(detail::widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string stateFolder() {
    return userDataFolder() + "\\Tasklane";
}

// The search starts at index 3 to pass a drive root. For "C:\a\b" the cut lands at 4, which
// creates "C:\a", and then at npos, which creates the whole path. A folder that already exists
// counts as made.
std::string makePrivateFolders(const std::string& path) {
    for (std::size_t cut = path.find_first_of("\\/", 3);;
         cut = path.find_first_of("\\/", cut + 1)) {
        const std::string folder = path.substr(0, cut);
        if (!CreateDirectoryW(detail::widen(folder).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            return lastErrorText(folder);
        }
        if (cut == std::string::npos) {
            return {};
        }
    }
}

FileLock::FileLock(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(openShared(path, GENERIC_READ | GENERIC_WRITE))) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = lastErrorText(path);
        return;
    }
    OVERLAPPED whole{};
    // The range is offset 0 with a length of MAXDWORD:MAXDWORD, so it covers the whole file.
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits until the lock is granted.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        error_ = lastErrorText(path);
    }
}

FileLock::~FileLock() {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file); // the lock goes with the handle
    }
}

std::string appendWhole(const std::string& path, const std::string& bytes, std::uint64_t& size) {
    const HANDLE file = openShared(path, FILE_APPEND_DATA | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return lastErrorText(path);
    }
    // The size before the write is the point that a failed write is cut back to.
    LARGE_INTEGER before{};
    GetFileSizeEx(file, &before);
    SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);
    DWORD written = 0;
    std::string error;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        error = lastErrorText(path);
        // A part of a record would spoil the next one: the file goes back to what it was.
        SetFilePointerEx(file, before, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    // With 100 bytes before and 20 written, `size` is 120. After a failure it stays at 100.
    size = static_cast<std::uint64_t>(before.QuadPart) + (error.empty() ? bytes.size() : 0);
    CloseHandle(file);
    return error;
}

} // namespace platform
