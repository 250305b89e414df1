// The removal of a folder's entries in turn, made of the open folder's own operations only, so
// it is the same on every system.
#include "platform/entryremoval.h"

namespace platform {

bool removeEntryAsFile(const Directory& folder, const std::string& name, ReadOnlyEntries readOnly) {
    if (readOnly == ReadOnlyEntries::Fail) {
        return !folder.entryIsReadOnly(name) && folder.removeEntry(name);
    }
    return folder.makeEntryWritable(name) && folder.removeEntry(name);
}

bool removeEntriesInTurn(const Directory& folder, std::span<const DirEntry> entries,
                         ReadOnlyEntries readOnly, const RemovalStop& stop,
                         const RemovalReport& report) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (stop()) {
            return false; // the entries not reached yet stay
        }
        report(index, removeEntryAsFile(folder, entries[index].name, readOnly));
    }
    return true;
}

} // namespace platform
