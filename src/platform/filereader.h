#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

// A regular file read from its start in pieces, so a reader needs memory for one piece rather
// than the whole file. It refuses what readWholeFile refuses: folders (is_a_directory), pipes
// and devices (invalid_argument), which may never end, and files over MaximumReadSize
// (file_too_large).
class FileReader {
  public:
    FileReader();
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // No error, or why the file cannot be read.
    std::error_code open(const std::string& path);
    // Reads up to `size` bytes into `into`: the number read (0 at the end of the file), or -1
    // when reading failed, also when the file has grown beyond the limit while it was read;
    // error() then tells why.
    long long read(char* into, std::size_t size);
    // The same, appended to `buffer`.
    long long appendTo(std::string& buffer, std::size_t size);
    // The size the file had when it was opened.
    std::uint64_t sizeAtOpen() const { return sizeAtOpen_; }
    // Why the last read failed.
    const std::error_code& error() const { return error_; }

  private:
    struct Native; // the system's handle of the open file
    std::unique_ptr<Native> native_;
    std::uint64_t sizeAtOpen_ = 0;
    std::uint64_t readSoFar_ = 0;
    std::error_code error_;
};

} // namespace platform
