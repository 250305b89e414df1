#pragma once
#include "platform/files.h"

#include <cstddef>
#include <functional>
#include <span>

namespace platform {

// What the removal of an entry does about the read-only attribute (no owner write permission).
enum class ReadOnlyEntries {
    Fail,         // a read-only entry stays and counts as failed ("Delete")
    MakeWritable, // made writable first, then removed ("DelTree")
};

// Asked on the caller's thread before each entry is begun; true ends the removal.
using RemovalStop = std::function<bool()>;
// Told on the caller's thread, for entries[index], whether it was removed.
using RemovalReport = std::function<void(std::size_t index, bool removed)>;

// Removes the given entries of one open folder by name, each as a file (a link as a link; a
// subfolder fails), as one removal after another would:
// - report is told of every entry in the order of `entries`, once each;
// - once stop says so, no further entry is begun. The entries already removed or being removed
//   (at most one more per thread) are still reported, so every entry that is gone is reported
//   and every later one is left untouched.
// Returns false when stopped before every entry was reported.
//
// On Linux with more than one processor and more than a few dozen entries, a helper thread
// removes entries beside the caller's, a bounded number ahead of the reports: part of each
// removal (freeing the file) runs outside the folder's lock, so a second processor shortens the
// whole. The system calls per entry stay those of a removal in turn.
bool removeEntries(const Directory& folder, std::span<const DirEntry> entries,
                   ReadOnlyEntries readOnly, const RemovalStop& stop, const RemovalReport& report);

// The same, always on the caller's thread alone.
bool removeEntriesInTurn(const Directory& folder, std::span<const DirEntry> entries,
                         ReadOnlyEntries readOnly, const RemovalStop& stop,
                         const RemovalReport& report);

// Removes one entry as removeEntries does; true when it is gone.
bool removeEntryAsFile(const Directory& folder, const std::string& name, ReadOnlyEntries readOnly);

} // namespace platform
