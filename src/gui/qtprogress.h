#pragma once
#include "run/progresssink.h"

#include <memory>

class TProgressForm;

// The runner's progress window on screen: creates the one TProgressForm on first need and
// keeps it until the program ends.
class QtProgress final : public ProgressSink {
  public:
    QtProgress();
    ~QtProgress() override;

    bool create() override;
    bool exists() const override { return form_ != nullptr; }
    bool isVisible() const override;
    void show() override;
    void bringToFront() override;
    void repaint() override;
    void hide() override;
    void pauseAfterHiding() override;
    void close() override;
    void setGaugeMaximum(int maximum) override;
    void setGaugePosition(int position) override;
    int gaugePosition() const override;
    void addStatusLine(const std::string& text) override;
    void addMemoLine(const std::string& text) override;

    // Null until the first run needs the window.
    TProgressForm* form() const { return form_.get(); }

  private:
    std::unique_ptr<TProgressForm> form_;
};
