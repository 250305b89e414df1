#pragma once
#include "common/messagesink.h"

// Message boxes of a run without a display: "Tasklane: " and the text on standard error.
class ConsoleMessages final : public MessageSink {
  public:
    void showError(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showPlain(const std::string& text) override;
};
