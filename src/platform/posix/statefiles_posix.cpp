/*
 * Gives the program's state folder, creates private folders, holds an exclusive lock on a file and
 * appends whole records to files. FileLock keeps its descriptor open for its whole life, since the
 * lock lasts as long as the descriptor does. Each function reports failure as the path followed by
 * the C library's words for errno, and an empty string means success.
 */
#include "platform/statefiles.h"

#include "platform/environment.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string errorText(int error) {
    return std::strerror(error);
}

} // namespace

std::string stateFolder() {
    // A relative value is invalid and ignored, as for the other XDG folders.
    if (auto dir = environmentVariable("XDG_STATE_HOME");
        dir && !dir->empty() && (*dir)[0] == '/') {
        return *dir + "/tasklane";
    }
    const auto home = environmentVariable("HOME");
    // Without HOME the folder hangs from the root, as "/.local/state/tasklane".
    return (home ? *home : std::string()) + "/.local/state/tasklane";
}

// Creates each folder on the path in turn with mode 0700, skipping the leading slash, so "/a/b"
// makes "/a" and then "/a/b". A folder that already exists counts as made and keeps the mode it
// has. Returns the first folder that failed, with its error text, or an empty string.
std::string makePrivateFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return folder + ": " + errorText(errno);
        }
        if (slash == std::string::npos) {
            return {};
        }
    }
}

FileLock::FileLock(const std::string& path)
    : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600)) {
    if (handle_ < 0) {
        error_ = path + ": " + errorText(errno);
        return;
    }
    // flock blocks until no other holder has the file, and a signal that interrupts the wait
    // starts it again.
    while (::flock(static_cast<int>(handle_), LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = path + ": " + errorText(errno);
            return;
        }
    }
}

FileLock::~FileLock() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_)); // the lock goes with the descriptor
    }
}

std::string appendWhole(const std::string& path, const std::string& bytes, std::uint64_t& size) {
    const UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    struct stat before {};
    if (!fd.valid() || ::fstat(fd.get(), &before) != 0) {
        return path + ": " + errorText(errno);
    }
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written == static_cast<ssize_t>(bytes.size())) {
        // The new length is worked out from the length fstat saw before the write, so no second
        // stat is needed.
        size = static_cast<std::uint64_t>(before.st_size) + bytes.size();
        return {};
    }
    // A short write that sets no errno is reported as a full disk.
    const int error = written < 0 ? errno : ENOSPC;
    // A part of a record would spoil the next one: the file goes back to what it was.
    if (written > 0 && ::ftruncate(fd.get(), before.st_size) != 0) {
        return path + ": " + errorText(errno);
    }
    return path + ": " + errorText(error);
}

} // namespace platform
