#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Text files written before UTF-8 hold the system's ANSI code page (Windows-1252 on a Western
// Windows system). False where the system has none: Linux keeps bytes that are not UTF-8 as
// they are.
bool hasAnsiCodePage();
// Text of the ANSI code page in UTF-8; nullopt where the system has none.
std::optional<std::string> fromAnsiCodePage(std::string_view bytes);
// UTF-8 text in the ANSI code page; nullopt where the system has none or a character of the text
// has no place in it.
std::optional<std::string> toAnsiCodePage(std::string_view utf8);

} // namespace platform
