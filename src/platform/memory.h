#pragma once
#include <cstddef>

namespace platform {

// Asks the system to back the whole pages of a large block with large pages where it can: a
// block of many small records is then filled with a few page faults instead of one per 4 KiB.
// Only a hint; nothing changes where large pages are not offered.
void adviseLargePages(const void* start, std::size_t size);

} // namespace platform
