#include "platform/entryremoval.h"

namespace platform {

// Here the entries are removed in turn on the caller's thread alone: a removal is a handle
// opened, marked and closed, and whether a second thread shortens that is not measured.
bool removeEntries(const Directory& folder, std::span<const DirEntry> entries,
                   ReadOnlyEntries readOnly, const RemovalStop& stop, const RemovalReport& report) {
    return removeEntriesInTurn(folder, entries, readOnly, stop, report);
}

} // namespace platform
