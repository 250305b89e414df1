#pragma once
#include <string>

// Where the program's fixed message boxes go: real boxes with a display, standard error
// without one.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void showError(const std::string& text) = 0;       // error icon, caption "Tasklane"
    virtual void showInformation(const std::string& text) = 0; // information icon
    virtual void showPlain(const std::string& text) = 0;       // no icon
};
