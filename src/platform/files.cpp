// File helpers made of the system's own calls only, so they are the same on every system.
#include "platform/files.h"

#include "platform/filereader.h"

#include <algorithm>

namespace platform {

std::error_code readWholeFile(const std::string& path, std::string& contents) {
    contents.clear();
    FileReader file;
    if (const std::error_code error = file.open(path)) {
        return error;
    }
    contents.reserve(static_cast<std::size_t>(file.sizeAtOpen()));
    for (;;) {
        // One byte more than expected finds the end (or a file that grew) in the same read; a
        // file whose size is not known in advance (/proc) is read in pieces.
        const auto expected = static_cast<std::size_t>(file.sizeAtOpen());
        const std::size_t left = expected > contents.size() ? expected - contents.size() : 0;
        const std::size_t want = std::max<std::size_t>(65536, left + 1);
        const long long n = file.appendTo(contents, want);
        if (n < 0) {
            contents.clear();
            return file.error();
        }
        if (n == 0) {
            return {};
        }
    }
}

} // namespace platform
