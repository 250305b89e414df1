#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::optional<std::string> environmentVariable(const std::string& name);

// Folder of the running program file, with a trailing separator.
std::string programFolder();
// The full path of the running program file.
std::string programFile();
// The user's configuration folder ($XDG_CONFIG_HOME or ~/.config), no trailing separator.
std::string userConfigFolder();
// The user's data folder ($XDG_DATA_HOME or ~/.local/share), no trailing separator.
std::string userDataFolder();
// The user's desktop folder (XDG_DESKTOP_DIR, else ~/Desktop), no trailing separator.
std::string desktopFolder();
// The folder of programs started at log-in ($XDG_CONFIG_HOME/autostart).
std::string autostartFolder();
// The folder where programs are installed by hand ("/opt/").
std::string programFilesFolder();
bool is64BitMachine();
// True when a window system can be reached (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).
bool displayAvailable();

} // namespace platform
