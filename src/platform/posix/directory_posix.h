#pragma once
#include "platform/files.h"
#include "platform/posix/unique_fd.h"

#include <memory>
#include <system_error>

namespace platform {

// An open folder here is one descriptor.
struct Directory::Native {
    UniqueFd fd;
};

// The descriptor of an open folder, for the *at() calls of this layer; -1 while it is closed.
struct DirectoryAccess {
    static int fd(const Directory& folder) {
        return folder.native_ ? folder.native_->fd.get() : -1;
    }
    // An open folder for a descriptor, or a closed one with the error when fd < 0.
    static Directory adopt(int fd, std::error_code error) {
        return fd >= 0
                   ? Directory(std::make_unique<Directory::Native>(Directory::Native{UniqueFd(fd)}),
                               {})
                   : Directory(nullptr, error);
    }
};

inline int descriptorOf(const Directory& folder) {
    return DirectoryAccess::fd(folder);
}

} // namespace platform
