#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

// What the X server says about one program window: the window manager's record of its state
// and where it is on the screen.
struct WindowLook {
    pid_t pid = 0;              // its _NET_WM_PID
    long wmState = -1;          // WM_STATE: 1 normal, 3 iconic; -1 when no window manager set it
    bool maximizedVert = false; // _NET_WM_STATE_MAXIMIZED_VERT
    bool maximizedHorz = false; // _NET_WM_STATE_MAXIMIZED_HORZ
    bool hidden = false;        // _NET_WM_STATE_HIDDEN
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0; // in screen coordinates
};

// The window titled `title` on the display DISPLAY names, looked for among the top-level
// windows and inside the window manager's frames; nothing when there is none.
std::optional<WindowLook> lookAtWindow(const std::string& title);
