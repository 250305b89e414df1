#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A regular file read from its start in pieces, so a reader needs memory for one piece rather
// than the whole file. It refuses what readWholeFile refuses: folders (EISDIR), pipes and
// devices (EINVAL), which may never end, and files over MaximumReadSize (EFBIG).
class FileReader {
  public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // 0 or an errno.
    int open(const std::string& path);
    // Reads up to `size` bytes into `into`: the number read (0 at the end of the file), or a
    // negated errno, also when the file has grown beyond the limit while it was read.
    long long read(char* into, std::size_t size);
    // The same, appended to `buffer`.
    long long appendTo(std::string& buffer, std::size_t size);
    // The size the file had when it was opened.
    std::uint64_t sizeAtOpen() const { return sizeAtOpen_; }

  private:
    int fd_ = -1;
    std::uint64_t sizeAtOpen_ = 0;
    std::uint64_t readSoFar_ = 0;
};

} // namespace platform
