/*
 * Copies a replaced file's owner, group and mode onto the open file replacing it, trimming the
 * mode where ownership cannot follow.
 */
#include "platform/posix/ownership_posix.h"

#include <unistd.h>

namespace platform::detail {

void takeOverOwnerAndMode(int fd, const struct stat& created, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (created.st_uid != old.st_uid || created.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            mode &= ~S_ISUID; // never a set-user-ID file of another owner
            if (created.st_gid != old.st_gid &&
                ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                // If the old group cannot be set either, group access and set-group-ID are
                // dropped.
                mode &= ~(S_ISGID | S_IRWXG);
            }
        }
    }
    if ((created.st_mode & 07777) != mode) {
        ::fchmod(fd, mode);
    }
}

} // namespace platform::detail
