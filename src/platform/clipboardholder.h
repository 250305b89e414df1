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

// Makes `text` the content of the desktop's clipboard. A small holder process keeps it there
// after this program has ended, until another program takes the clipboard; it has the
// clipboard before this returns Done. A Wayland session, where one can be reached, goes before
// an X display; its clipboard is served by the system's tool (wl-copy).
ClipboardResult putTextOnClipboard(const std::string& text, std::string& detail);

// The name of the holder program, installed beside this one.
const char* clipboardHolderName();

} // namespace platform
