#pragma once
#include <string>
#include <string_view>

namespace platform {

// The character that separates folders in a path ("/" here).
char separator();
// True for every character that ends a folder part ("/" here; "\" and ":" elsewhere).
bool isSeparator(char c);

// Everything up to and including the last separator; empty when there is none.
std::string folderPart(std::string_view path);
// The text after the last separator.
std::string filePart(std::string_view path);
// True for a folder of the system's own trees, where programs are installed and no user unpacks
// a copy of their own (/usr, /opt, /bin, /lib, /etc, ...). The path is absolute.
bool isSystemFolder(std::string_view path);
// True when two path texts name the same file as the system compares names (exactly here,
// where names are case-sensitive).
bool samePathText(std::string_view a, std::string_view b);

} // namespace platform
