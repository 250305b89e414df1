#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The program's own state between runs (the run history): $XDG_STATE_HOME/tasklane or
// ~/.local/state/tasklane; %LOCALAPPDATA%\Tasklane on Windows. No trailing separator.
std::string stateFolder();

// Makes a folder and the folders above it that are missing, private to the user. Empty, or why
// not.
std::string makePrivateFolders(const std::string& path);

// An exclusive lock on a file (made when missing) for the object's life, shared by every process
// of the user: appends and rewrites of one file take it so that they never cross.
class FileLock {
  public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Empty when the lock is held, else why not.
    const std::string& error() const { return error_; }

  private:
    std::intptr_t handle_;
    std::string error_;
};

// Adds the bytes at the end of a file (made private when missing) in one write, so a reader never
// sees a part of them; a write that fails half way is taken back. `size` receives the file's size
// after the write. Empty, or why not.
std::string appendWhole(const std::string& path, const std::string& bytes, std::uint64_t& size);

} // namespace platform
