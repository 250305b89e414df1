#pragma once
#include "platform/files.h"

#include <string>

namespace platform {

// How one file copy ended. Every outcome but Copied leaves the target as it was before.
enum class FileCopyResult {
    Copied,
    SameFile,          // source and target are one file (same device and inode)
    SourceUnavailable, // missing, not a regular file, or not readable
    TargetNotCreated,  // a folder, read-only, not writable, or the folder refuses new files
    ReadFailed,
    WriteFailed,
    Stopped, // the stop check asked to stop between two blocks
};

// Asked between the blocks of a large file, on the thread that set it: true stops the copy, which
// then ends as Stopped and leaves the target as it was. Returns nothing but the answer; the
// caller may keep its windows alive in it.
using CopyStopCheck = bool (*)();

// Sets the stop check of this thread's copies for the scope's life (the helper thread that
// copies a folder's small files ahead has none: a small file is one block).
class CopyStopScope {
  public:
    explicit CopyStopScope(CopyStopCheck check);
    ~CopyStopScope();
    CopyStopScope(const CopyStopScope&) = delete;
    CopyStopScope& operator=(const CopyStopScope&) = delete;

  private:
    CopyStopCheck previous_;
};

// The largest piece the kernel copies in one call, so that a stop is seen between pieces even in
// a file of many gigabytes. On a slow or busy disk a piece shrinks, down to CopySmallestPiece, as
// long as one takes longer than CopyPieceTime; a quick one lets it grow back.
inline constexpr std::size_t CopyPieceSize = std::size_t{32} << 20;
inline constexpr std::size_t CopySmallestPiece = std::size_t{1} << 20;
inline constexpr long CopyPieceTimeMs = 25;

// The size of the one buffer a copy uses when the kernel cannot copy by itself.
inline constexpr std::size_t CopyBufferSize = 524288;

// Copies the regular file `source` to the file `target` (a link as target is written through).
// The data go to a temporary file in the target's folder that replaces the target only when
// complete, so other hard links of a replaced target keep the old data. A small file (one short
// kernel call) whose target does not exist yet is written under the target's name at once, and
// that file is removed again when the copy fails (where the system has no files without a name
// to write into first, every copy goes through the temporary file). A replaced target keeps
// its owner, group and permission bits; a new one gets the source's permission bits less the
// umask. Either way the file has the current time.
FileCopyResult copyFile(const std::string& source, const std::string& target);
// The same for the entry `sourceName` of one open folder to `targetName` in another.
FileCopyResult copyFileAt(const Directory& sourceFolder, const std::string& sourceName,
                          const Directory& targetFolder, const std::string& targetName);

// True when the entry is a folder, following a link (a link to a folder counts).
bool isFolderAt(const Directory& folder, const std::string& name);

// Switches the kernel's fast paths (clone, copy_file_range, unnamed temporary files) on or off;
// off takes the way every system offers: the buffer and a named temporary file. For tests.
void setFastPathsAllowed(bool allowed);

} // namespace platform
