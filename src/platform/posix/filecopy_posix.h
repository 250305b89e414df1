#pragma once
#include "platform/filecopy.h"
#include "platform/posix/unique_fd.h"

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

} // namespace platform::detail
