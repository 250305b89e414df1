#pragma once
#include <string>

class EventPump;
class MessageSink;
class ProgressSink;

// The windows of a start with a display. The Qt library provides them; a start without a
// display uses the console instead.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual MessageSink& messages() = 0;
    virtual ProgressSink& progress() = 0;
    virtual EventPump& pump() = 0;
    // The editor; returns when its main window has closed. False when there is no editor. A
    // notice that is not empty is shown as a message over the main window once it is up.
    virtual bool runEditor(const std::string& scriptPath, const std::string& notice) = 0;
};
