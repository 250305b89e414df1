/*
 * Opens a path for reading only when it is a regular file no larger than MaximumReadSize, then
 * reads it in chunks. open rejects folders (EISDIR), other kinds (EINVAL) and large files (EFBIG);
 * read retries interrupted calls and fails with EFBIG once the running total passes the limit,
 * keeping each failure in error_.
 */
#include "platform/filereader.h"

#include "platform/files.h"
#include "platform/posix/systemerror_posix.h"
#include "platform/posix/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct FileReader::Native {
    UniqueFd fd;
};

FileReader::FileReader() = default;
FileReader::~FileReader() = default;

std::error_code FileReader::open(const std::string& path) {
    // Not blocking on open: a pipe with no writer would wait for one forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return detail::lastErrno();
    }
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    } else if (static_cast<std::uint64_t>(st.st_size) > MaximumReadSize) {
        error = EFBIG;
    }
    // The descriptor is not yet held by a UniqueFd, so each rejection must close it here.
    if (error != 0) {
        ::close(fd);
        return detail::errnoError(error);
    }
    native_ = std::make_unique<Native>(Native{UniqueFd(fd)});
    sizeAtOpen_ = static_cast<std::uint64_t>(st.st_size);
    // Reopening resets the count and the kept error.
    readSoFar_ = 0;
    error_.clear();
    return {};
}

long long FileReader::read(char* into, std::size_t size) {
    ssize_t n;
    do {
        // Without a successful open this reads from -1, which fails with EBADF and is recorded
        // like any other error.
        n = ::read(native_ ? native_->fd.get() : -1, into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = detail::lastErrno();
        return -1;
    }
    readSoFar_ += static_cast<std::uint64_t>(n);
    if (readSoFar_ > MaximumReadSize) { // a file that grew while it was read
        error_ = detail::errnoError(EFBIG);
        return -1;
    }
    return n;
}

} // namespace platform
