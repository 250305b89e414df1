#include "platform/filereader.h"

#include "platform/files.h"
#include "platform/win32/text_win32.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sys/stat.h>
#include <windows.h>

namespace platform {

// The C runtime's file calls report errno values, which are the standard's error numbers.
static std::error_code runtimeError(int value) {
    return {value, std::generic_category()};
}

// The C runtime's descriptor of the open file, closed with the reader.
struct FileReader::Native {
    int fd = -1;
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    explicit Native(int descriptor) : fd(descriptor) {}
    ~Native() { ::_close(fd); }
};

FileReader::FileReader() = default;
FileReader::~FileReader() = default;

std::error_code FileReader::open(const std::string& path) {
    // The runtime's open refuses a folder as "access denied"; the caller is told what it is.
    const DWORD attributes = ::GetFileAttributesW(detail::widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    const int fd = ::_wopen(detail::widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return runtimeError(errno);
    }
    struct _stat64 st {};
    int error = 0;
    if (::_fstat64(fd, &st) != 0) {
        error = errno;
    } else if ((st.st_mode & _S_IFMT) == _S_IFDIR) {
        error = EISDIR;
    } else if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        error = EINVAL; // a device or pipe, which might never end
    } else if (static_cast<std::uint64_t>(st.st_size) > MaximumReadSize) {
        error = EFBIG;
    }
    if (error != 0) {
        ::_close(fd);
        return runtimeError(error);
    }
    native_ = std::make_unique<Native>(fd);
    sizeAtOpen_ = static_cast<std::uint64_t>(st.st_size);
    readSoFar_ = 0;
    error_.clear();
    return {};
}

long long FileReader::read(char* into, std::size_t size) {
    const unsigned piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    if (!native_) {
        error_ = std::make_error_code(std::errc::bad_file_descriptor);
        return -1;
    }
    const int n = ::_read(native_->fd, into, piece);
    if (n < 0) {
        error_ = runtimeError(errno);
        return -1;
    }
    readSoFar_ += static_cast<std::uint64_t>(n);
    if (readSoFar_ > MaximumReadSize) { // a file that grew while it was read
        error_ = std::make_error_code(std::errc::file_too_large);
        return -1;
    }
    return n;
}

} // namespace platform
