#pragma once
#include <string>

namespace platform {

enum class ClipboardResult {
    Done,
    NoDisplay,     // no display to put the text on
    HolderMissing, // the program that keeps the text is not installed beside this one
    ToolMissing,   // the system's clipboard tool is not installed; the detail says which
    Failed,        // see the detail text
};

// Makes `text` the content of the desktop's clipboard; it stays there after this program has
// ended, until another program takes the clipboard. On X11 a small holder process keeps it and
// has the clipboard before this returns Done; a Wayland session, where one can be reached, goes
// before an X display, and its clipboard is served by the system's tool (wl-copy). Windows keeps
// the text itself.
ClipboardResult putTextOnClipboard(const std::string& text, std::string& detail);

// The name of the holder program, installed beside this one where the system needs one.
const char* clipboardHolderName();

} // namespace platform
