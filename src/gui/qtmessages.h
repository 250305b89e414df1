#pragma once
#include "common/messagesink.h"

// The program's fixed messages as modal message boxes with the caption "Tasklane".
class QtMessages final : public MessageSink {
  public:
    void showError(const std::string& text) override;
    void showInformation(const std::string& text) override;
    void showPlain(const std::string& text) override;
};
