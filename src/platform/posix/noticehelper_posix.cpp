#include "platform/noticehelper.h"

#include "platform/environment.h"
#include "platform/posix/detached_posix.h"

#include <sys/stat.h>

namespace platform {

namespace {

bool isSocket(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Looked at without connecting: a run that needs no notice never pays for the bus.
bool sessionBusNamed() {
    if (const auto address = environmentVariable("DBUS_SESSION_BUS_ADDRESS");
        address && !address->empty()) {
        return true;
    }
    const auto runtime = environmentVariable("XDG_RUNTIME_DIR");
    return runtime && !runtime->empty() && isSocket(*runtime + "/bus");
}

} // namespace

bool startNoticeHelper(const std::vector<std::string>& arguments) {
    if (arguments.empty() || !sessionBusNamed()) {
        return false;
    }
    std::string error;
    return startDetached({arguments.front(), arguments, -1, -1, -1}, error);
}

} // namespace platform
