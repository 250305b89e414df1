#include "run/consoleprogress.h"

#include "common/textlines.h"
#include "platform/console.h"

#include <algorithm>

ConsoleProgress::ConsoleProgress() : gaugeOnTerminal_(platform::stderrIsTerminal()) {}

bool ConsoleProgress::create() {
    created_ = true;
    return true;
}

void ConsoleProgress::show() {
    visible_ = true;
}

void ConsoleProgress::hide() {
    clearGauge();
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
    clearGauge();
    std::string out;
    for (const auto& line : splitLines(text)) {
        out += line;
        out += '\n';
    }
    platform::writeStdout(out);
    drawGauge();
}

void ConsoleProgress::addMemoLine(const std::string& text) {
    addStatusLine(text);
}

void ConsoleProgress::reportRunError(const std::string& text) {
    clearGauge();
    platform::writeStderr("Tasklane: " + text + "\n");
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
