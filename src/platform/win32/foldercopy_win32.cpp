#include "platform/foldercopy.h"

namespace platform {

// Nothing is copied ahead on this system: each file is copied in order when it is taken.
FolderCopy::FolderCopy(const Directory& source, const Directory& target,
                       const std::vector<const std::string*>& names)
    : source_(source), target_(target), names_(names) {}

FolderCopy::~FolderCopy() = default;

void FolderCopy::queue(std::size_t) {}

FileCopyResult FolderCopy::copyInOrder(std::size_t index) const {
    return copyFileAt(source_, *names_[index], target_, *names_[index]);
}

FileCopyResult FolderCopy::take(std::size_t index) {
    return copyInOrder(index);
}

} // namespace platform
