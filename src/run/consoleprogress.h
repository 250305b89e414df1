#pragma once
#include "run/progresssink.h"

#include <string>
#include <string_view>
#include <vector>

// The progress of a run without a display: status lines on standard output, and a one-line
// gauge on standard error when that is a terminal.
class ConsoleProgress final : public ProgressSink {
  public:
    ConsoleProgress();
    bool create() override;
    bool exists() const override { return created_; }
    bool isVisible() const override { return visible_; }
    void show() override;
    void bringToFront() override {}
    void repaint() override {}
    void hide() override;
    void pauseAfterHiding() override {}
    void close() override;
    void setGaugeMaximum(int maximum) override;
    void setGaugePosition(int position) override;
    int gaugePosition() const override { return position_; }
    void addStatusLine(const std::string& text) override;
    void addStatusLines(const std::vector<std::string>& lines) override;
    void addMemoLine(const std::string& text) override;
    void itemFinished() override;
    void reportRunError(const std::string& text) override;

  private:
    void appendLine(std::string_view text);
    void drawGauge();
    void clearGauge();

    std::string lines_; // the text being written, kept for its capacity
    bool created_ = false;
    bool visible_ = false;
    bool gaugeOnTerminal_ = false; // standard error is a terminal
    bool linesOnTerminal_ = false; // standard output is a terminal
    bool gaugeDrawn_ = false;
    int maximum_ = 0;
    int position_ = 0;
    int shownPercent_ = -1;
};
