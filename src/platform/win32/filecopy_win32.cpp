#include "platform/filecopy.h"

#include "platform/win32/text_win32.h"

namespace platform {

// File copies are the next step of this layer.
static constexpr const char* CopyingFiles = "Copying files";

namespace {
thread_local CopyStopCheck stopCheck = nullptr;
}

CopyStopScope::CopyStopScope(CopyStopCheck check) : previous_(stopCheck) {
    stopCheck = check;
}

CopyStopScope::~CopyStopScope() {
    stopCheck = previous_;
}

FileCopyResult copyFile(const std::string&, const std::string&) {
    detail::notAvailableYet(CopyingFiles);
}

FileCopyResult copyFileAt(const Directory&, const std::string&, const Directory&,
                          const std::string&) {
    detail::notAvailableYet(CopyingFiles);
}

bool isFolderAt(const Directory&, const std::string&) {
    detail::notAvailableYet(CopyingFiles);
}

// There is one way to copy here.
void setFastPathsAllowed(bool) {}

} // namespace platform
