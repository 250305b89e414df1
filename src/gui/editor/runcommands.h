#pragma once
#include <QObject>

#include <functional>

class BatchDocument;
class TPreviewForm;
class Tf1;

// The main window's runs: Execute (the whole batch), Start item (one row) and the Preview of what
// a run would do. Runs share the stop flag, the progress window and the line list, so one runs
// at a time, and nothing replaces the rows under it.
class RunCommands final : public QObject {
  public:
    RunCommands(Tf1& window, BatchDocument& document);

    void execute();
    void startItem(int row);
    // Shows what each enabled item would do now, in the preview window.
    void preview();
    // True while a run started from the window is under way.
    bool isRunning() const { return running_; }

  private:
    // Runs `run` with the commands that replace the rows switched off until it returns.
    void whileRunning(const std::function<void()>& run);

    Tf1& window_;
    BatchDocument& document_;
    TPreviewForm* preview_ = nullptr;
    bool running_ = false;
};
