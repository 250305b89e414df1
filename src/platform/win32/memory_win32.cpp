#include "platform/memory.h"

namespace platform {

// Large pages need a privilege an ordinary user does not hold; the hint changes nothing here.
void adviseLargePages(const void*, std::size_t) {}

} // namespace platform
