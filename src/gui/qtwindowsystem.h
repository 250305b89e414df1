#pragma once
#include "gui/qtmessages.h"
#include "gui/qtprogress.h"
#include "gui/qtpump.h"
#include "startup/windowsystem.h"

struct ProgramContext;

#include <memory>

class QApplication;

// The windows of a start with a display: the Qt application and its progress window, message
// boxes and event pump.
class QtWindowSystem final : public WindowSystem {
  public:
    // The windows read and change the program's state through `program` only.
    QtWindowSystem(int& argc, char** argv, const ProgramContext& program);
    ~QtWindowSystem() override;

    MessageSink& messages() override { return messages_; }
    ProgressSink& progress() override { return progress_; }
    EventPump& pump() override { return pump_; }
    bool runEditor(const std::string& scriptPath, const std::string& notice) override;

    QtProgress& progressWindow() { return progress_; }

  private:
    // Declared first: it must outlive every window.
    std::unique_ptr<QApplication> application_;
    QtMessages messages_;
    QtProgress progress_;
    QtPump pump_;
};
