#include "gui/qtwindowsystem.h"

#include "common/utilities.h"
#include "gui/okform.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "startup/windowsystemfactory.h"

#include <QApplication>
#include <QScreen>

namespace {

TRect primaryScreenWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return TRect{0, 0, 1024, 768};
    }
    const QRect area = screen->availableGeometry();
    return TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

bool isSet(const char* name) {
    const auto value = platform::environmentVariable(name);
    return value && !value->empty();
}

// The toolkit ends the program when the X display it is told to use does not answer; a stale
// DISPLAY (a cron job, a closed remote session) should run the script headless instead.
bool displayAnswers() {
    const bool onlyX11 = !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM");
    return !onlyX11 || platform::DesktopSession().isOpen();
}

} // namespace

QtWindowSystem::QtWindowSystem(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
    QApplication::setApplicationName("Tasklane");
    SetWorkAreaSource(primaryScreenWorkArea);
}

QtWindowSystem::~QtWindowSystem() {
    SetWorkAreaSource(nullptr);
    delete OkForm;
}

bool QtWindowSystem::runEditor(const std::string&) {
    return false; // the editor window does not exist yet
}

std::unique_ptr<WindowSystem> CreateWindowSystem(int& argc, char** argv) {
    if (!platform::displayAvailable() || !displayAnswers()) {
        return nullptr;
    }
    return std::make_unique<QtWindowSystem>(argc, argv);
}
