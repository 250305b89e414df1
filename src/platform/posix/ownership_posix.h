#pragma once
#include <sys/stat.h>

namespace platform::detail {

// Gives a finished replacement (open as `fd`, whose status at creation is `created`) the owner,
// group and permission bits of the file `old` it is about to replace, as writing into that file
// would have kept them. Where this process may not give the file away, the bits that would now
// grant another owner or group access are left out; a file system that keeps no owners or modes
// leaves the private mode of the new file.
void takeOverOwnerAndMode(int fd, const struct stat& created, const struct stat& old);

} // namespace platform::detail
