#pragma once
#include "platform/clipboardholder.h"

#include <string>

namespace platform {

// True when WAYLAND_DISPLAY names a compositor that accepts a connection; such a session is
// served as Wayland even where DISPLAY names an X server too.
bool waylandDisplayUsable();

// Puts the text on the Wayland clipboard through wl-copy, which stays behind to serve it
// after this program has ended, until another program takes the clipboard.
ClipboardResult copyToWaylandClipboard(const std::string& text, std::string& detail);

} // namespace platform
