#pragma once

// True when Qt will find a platform it can start for this process. Qt tries the platforms of
// QT_QPA_PLATFORM (a ';' list) in turn, or else Wayland (when the session names it) and then X;
// when none starts it ends the program. A platform counts here when its plugin is installed and,
// for Wayland and X, when its display answers; the others need no display server.
bool ToolkitPlatformCanStart();
