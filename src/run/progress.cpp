/*
 * Each run status line goes into the run history first. It reaches the progress window only when
 * that window exists and Config.ShowMess is set, so the history also keeps lines the window never
 * shows.
 */
#include "run/progress.h"

#include "run/progresssink.h"
#include "run/runhistory.h"
#include "settings/config.h"

ProgressSink* ProgressForm = nullptr;

namespace {

bool statusWanted() {
    return ProgressForm != nullptr && ProgressForm->exists() && Config.ShowMess;
}

} // namespace

void AddStatus(const std::string& text) {
    RecordHistoryLine(text);
    if (statusWanted()) {
        ProgressForm->addStatusLine(text);
    }
}

void AddStatusLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        RecordHistoryLine(line);
    }
    if (statusWanted()) {
        ProgressForm->addStatusLines(lines);
    }
}
