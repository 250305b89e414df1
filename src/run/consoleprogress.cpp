#include "run/consoleprogress.h"

#include "common/terminaltext.h"
#include "platform/console.h"

#include <algorithm>

ConsoleProgress::ConsoleProgress()
    : gaugeOnTerminal_(platform::stderrIsTerminal()),
      linesOnTerminal_(platform::stdoutIsTerminal()) {}

bool ConsoleProgress::create() {
    created_ = true;
    return true;
}

void ConsoleProgress::show() {
    visible_ = true;
}

void ConsoleProgress::hide() {
    clearGauge();
    platform::flushStdout();
    visible_ = false;
}

void ConsoleProgress::close() {
    hide();
}

void ConsoleProgress::setGaugeMaximum(int maximum) {
    maximum_ = std::max(0, maximum);
    setGaugePosition(position_);
}

void ConsoleProgress::setGaugePosition(int position) {
    position_ = std::clamp(position, 0, maximum_);
    drawGauge();
}

void ConsoleProgress::addStatusLine(const std::string& text) {
    addMemoLine(text);
    platform::flushStdout();
}

void ConsoleProgress::addStatusLines(const std::vector<std::string>& lines) {
    clearGauge();
    lines_.clear();
    for (const std::string& line : lines) {
        appendLine(line);
    }
    platform::writeStdoutLines(lines_);
    drawGauge();
    platform::flushStdout();
}

// The copy engine's line per file: held back with the ones before it, as a tree copy writes
// thousands of them. An empty text writes no line.
void ConsoleProgress::addMemoLine(const std::string& text) {
    if (text.empty()) {
        return;
    }
    clearGauge();
    lines_.clear();
    appendLine(text);
    platform::writeStdoutLines(lines_);
    drawGauge();
}

// One line for one text, whatever it holds. On a terminal a name's control characters are shown
// escaped rather than acted on (a title change, a fake line, a line end inside a name); a file or
// pipe gets the bytes as they are.
void ConsoleProgress::appendLine(std::string_view text) {
    if (linesOnTerminal_) {
        lines_ += EscapeControls(text);
    } else {
        lines_ += text;
    }
    lines_ += '\n';
}

void ConsoleProgress::itemFinished() {
    platform::flushStdout();
}

void ConsoleProgress::reportRunError(const std::string& text) {
    clearGauge();
    platform::writeStderr("Tasklane: " + (gaugeOnTerminal_ ? EscapeControls(text) : text) + "\n");
}

void ConsoleProgress::drawGauge() {
    if (!gaugeOnTerminal_ || !visible_) {
        return;
    }
    const int percent = maximum_ == 0 ? 0 : position_ * 100 / maximum_;
    if (percent == shownPercent_ && gaugeDrawn_) {
        return;
    }
    shownPercent_ = percent;
    constexpr int width = 40;
    const int filled = percent * width / 100;
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), ' ') + "] " +
                      std::to_string(percent) + "%";
    platform::writeStderr(bar);
    gaugeDrawn_ = true;
}

void ConsoleProgress::clearGauge() {
    if (gaugeDrawn_) {
        platform::writeStderr("\r\033[K");
        gaugeDrawn_ = false;
    }
}
