#pragma once
#include "platform/posix/unique_fd.h"

namespace platform::detail {

// Closes a file that is being thrown away (an unfinished copy, or a file a copy has just replaced,
// held open past its last name) on a thread of its own. The last close of a file frees its
// blocks, which takes a tenth of a second for a few GiB, and on a disk that is told of every
// freed block (a file system mounted with "discard") waits for the disk even for a small file: a
// stop, or the copy of the next file, must not wait for that. Several files are freed at once,
// as such a disk answers several requests in the time of one. When too many are waiting, the
// caller closes the file itself, so that the open files stay few.
void closeInBackground(UniqueFd fd);

} // namespace platform::detail
