#include "platform/filereader.h"

#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReader::~FileReader() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int FileReader::open(const std::string& path) {
    // Not blocking on open: a pipe with no writer would wait for one forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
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
    if (error != 0) {
        ::close(fd);
        return error;
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    sizeAtOpen_ = static_cast<std::uint64_t>(st.st_size);
    readSoFar_ = 0;
    return 0;
}

long long FileReader::read(char* into, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(fd_, into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return -errno;
    }
    readSoFar_ += static_cast<std::uint64_t>(n);
    if (readSoFar_ > MaximumReadSize) { // a file that grew while it was read
        return -EFBIG;
    }
    return n;
}

} // namespace platform
