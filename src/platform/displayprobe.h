#pragma once

namespace platform {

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
