/*
 * Creates the Qt application, gives the windows the program's context and makes the primary
 * screen's free area the work-area source, which the destructor clears before the application
 * member is destroyed.
 */
#include "gui/qtwindowsystem.h"

#include "common/utilities.h"
#include "gui/editor/editorstartup.h"
#include "gui/okform.h"
#include "gui/program.h"

#include <QApplication>
#include <QScreen>

namespace {

TRect primaryScreenWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        // Without a primary screen, the work area is a fixed 1024 by 768 rectangle at the origin.
        return TRect{0, 0, 1024, 768};
    }
    const QRect area = screen->availableGeometry();
    return TRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

} // namespace

QtWindowSystem::QtWindowSystem(int& argc, char** argv, const ProgramContext& program)
    : application_(std::make_unique<QApplication>(argc, argv)) {
    UseProgram(program);
    QApplication::setApplicationName("Tasklane");
    SetWorkAreaSource(primaryScreenWorkArea);
}

QtWindowSystem::~QtWindowSystem() {
    SetWorkAreaSource(nullptr);
    delete OkForm;
}

bool QtWindowSystem::runEditor(const std::string& scriptPath, const std::string& notice) {
    RunEditor(scriptPath, notice);
    return true;
}
