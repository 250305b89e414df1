#pragma once
#include <string>
#include <vector>

namespace platform {

// The window-system platforms the toolkit tries, in its own order, when the user names none.
std::vector<std::string> defaultToolkitPlatforms();
// True when the display server that the toolkit platform of this name (lower case) connects to
// answers; a platform that needs no display server always does.
bool toolkitPlatformDisplayAnswers(const std::string& name);
// False when the toolkit is left to one display named for this process and that display does
// not answer (a stale one of a scheduled job or a closed remote session): the toolkit would end
// the program there, so a start runs without windows instead.
bool namedDisplayAnswers();

// True when the Wayland compositor a client of this process would use accepts a connection: the
// socket WAYLAND_DISPLAY names ("wayland-0" when unset), inside XDG_RUNTIME_DIR unless the name
// is an absolute path, or an open connection handed over in WAYLAND_SOCKET. The connection is
// closed again at once.
bool waylandDisplayAnswers();

// True when the X display DISPLAY names accepts a connection. The server is asked once per
// process and the connection closed at once; later calls give the same answer, since the display
// a process was started for does not change while it runs.
bool xDisplayAnswers();

} // namespace platform
