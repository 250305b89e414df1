#pragma once
#include <string>

// The values of desktop entries, the files through which the desktop starts programs.
namespace platform::detail {

// One argument of a desktop entry's Exec key, as it goes into the file: quoted and escaped where
// it holds a character that has a meaning there, '%' doubled, then escaped as a string value.
std::string DesktopExecArgument(const std::string& argument);
// A text as a desktop entry's string value (backslashes and line ends escaped).
std::string DesktopStringValue(const std::string& text);

} // namespace platform::detail
