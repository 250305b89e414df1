#pragma once
#include "platform/filecopy.h"
#include "platform/posix/unique_fd.h"

#include <string>
#include <sys/stat.h>

// The steps of copying one file into a new name, shared by the copy of one file and the helper
// thread that copies a folder's files ahead of the walk.
namespace platform::detail {

// The entry opened for reading when it is a regular file (a named pipe never blocks the open);
// `status` receives what it is.
UniqueFd openCopySource(int folderFd, const char* name, struct stat& status);
// True when a new target of this source is written under its own name at once rather than
// named only when complete.
bool copiedUnderItsOwnName(const struct stat& source);
// The target made under its name with O_EXCL, with the source's permission bits less the umask;
// invalid when the name is taken or cannot be made.
UniqueFd createNewTarget(int folderFd, const char* name, const struct stat& source);
// Writes the source into `out`, the file createNewTarget just made as `name`, and closes it; a
// failed copy removes the name again, as nothing was there before.
FileCopyResult fillNewTarget(int in, const struct stat& source, UniqueFd out, int folderFd,
                             const char* name);

// A copy made ahead for a target that exists already: the data in a file of the target's folder
// that no name points at, so it vanishes with the descriptor when it is never used.
struct UnnamedCopy {
    UniqueFd file; // invalid when the file system makes no unnamed files (or fast paths are off)
    struct stat source {};
    struct stat created {};
    FileCopyResult result = FileCopyResult::Copied;
    // The target as it was found, held open so that the rename which replaces it does not free
    // it on the thread that renames.
    UniqueFd replaced;
};
// Copies the open source into a new unnamed file of the folder, with the permission bits of the
// target `old` found there (less the umask); no name reaches it until it replaces the target.
UnnamedCopy copyToUnnamed(int in, const struct stat& source, int folderFd, const char* name,
                          const struct stat& old);
// Replaces the target `name` with the unnamed copy after the checks a copy in order makes (same
// file, read-only, a folder), giving it the old file's owner and bits; the copy's file is used
// up, and the file it replaced is freed on another thread. False, with the file dropped, when the
// target is gone or is a link: the caller then copies in order.
bool replaceWithUnnamed(UnnamedCopy& copy, int folderFd, const std::string& name,
                        FileCopyResult& result);

} // namespace platform::detail
