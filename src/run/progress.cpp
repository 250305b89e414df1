#include "run/progress.h"

#include "run/progresssink.h"
#include "settings/config.h"

ProgressSink* ProgressForm = nullptr;

void AddStatus(const std::string& text) {
    if (ProgressForm != nullptr && ProgressForm->exists() && Config.ShowMess) {
        ProgressForm->addStatusLine(text);
    }
}
