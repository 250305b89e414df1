#pragma once
#include <memory>
#include <string>

class ChildProcess;
class ScopedEnv;

// An X server of the test's own (Xvfb), optionally with a window manager (openbox) on it, so
// that tests running side by side never share a display. DISPLAY of this process names it
// while the object lives.
class XServer {
  public:
    explicit XServer(bool withWindowManager);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server did not start (the reason is in error()).
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

  private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::string display_;
    std::string error_;
    std::unique_ptr<ScopedEnv> displayVariable_;
};
