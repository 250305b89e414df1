// What a reader does the same way on every system, on top of its read().
#include "platform/filereader.h"

namespace platform {

long long FileReader::appendTo(std::string& buffer, std::size_t size) {
    const std::size_t old = buffer.size();
    buffer.resize(old + size);
    const long long n = read(buffer.data() + old, size);
    buffer.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    return n;
}

} // namespace platform
