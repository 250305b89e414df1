#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The character that separates folders in a path ("/" here).
char separator();
// True for every character that ends a folder part ("/" here; "\" and ":" elsewhere).
bool isSeparator(char c);
// True for a character that separates folder names ("/" here; "\" and "/" on Windows). Unlike
// isSeparator never a drive's colon: "C:" and "C:\" name different folders.
bool isFolderSeparator(char c);
// The length of the path's root: the start that names a root folder and keeps its separator
// ("/" here; "C:\", "\", "\\?\C:\", "\\server\share" and the "C:" of "C:name" on Windows);
// 0 for a relative path.
std::size_t rootLength(std::string_view path);

// Everything up to and including the last separator; empty when there is none.
std::string folderPart(std::string_view path);
// The text after the last separator.
std::string filePart(std::string_view path);
// True for a folder of the system's own trees, where programs are installed and no user unpacks
// a copy of their own (/usr, /opt, /bin, /lib, /etc, ...). The path is absolute.
bool isSystemFolder(std::string_view path);
// True when the path, however written, names a root folder: "/" here, also through "..", a run
// of separators or a link; a drive or share root on Windows ("C:\", "c:/", "\\?\C:\",
// "\\server\share\", "C:\Windows\.."). An empty path is the current folder.
bool isRootFolder(std::string_view path);
// True when `path` is `folder` or lies below it, by whole folder names compared as the system
// compares names; only the texts are compared.
bool isInsideFolder(std::string_view path, std::string_view folder);
// True when two characters of names (each one UTF-8 sequence, or a byte that starts none) are
// the same as the system compares names: exactly here; ignoring letter case on Windows.
bool sameNameCharacter(std::string_view a, std::string_view b);
// True when two path texts name the same file as the system compares names (exactly here,
// where names are case-sensitive).
bool samePathText(std::string_view a, std::string_view b);

} // namespace platform
