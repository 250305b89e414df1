#include "platform/noticehelper.h"

namespace platform {

// Desktop notifications go through the freedesktop service on a session message bus, which
// Windows does not have.
bool startNoticeHelper(const std::vector<std::string>&) {
    return false;
}

} // namespace platform
