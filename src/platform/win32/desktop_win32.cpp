#include "platform/desktop.h"

#include "platform/win32/text_win32.h"

namespace platform {

// Other programs' windows are the next step of this layer. The session itself is only "not
// open", as the program asks for one at start to decide whether to show its own windows.
static constexpr const char* DesktopWindows = "Reaching other programs' windows";

struct DesktopSession::State {};

DesktopSession::DesktopSession() = default;
DesktopSession::~DesktopSession() = default;

bool DesktopSession::isOpen() const {
    return false;
}
bool DesktopSession::windowManagerRunning() const {
    detail::notAvailableYet(DesktopWindows);
}
std::vector<DesktopWindow> DesktopSession::topLevelWindows() const {
    detail::notAvailableYet(DesktopWindows);
}
WindowTraits DesktopSession::traits(WindowHandle) const {
    detail::notAvailableYet(DesktopWindows);
}
bool DesktopSession::requestClose(WindowHandle) const {
    detail::notAvailableYet(DesktopWindows);
}

} // namespace platform
