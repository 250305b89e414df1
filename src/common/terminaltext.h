#pragma once
#include <string>
#include <string_view>

// Text for a terminal: a file name may hold control characters that would move the cursor,
// retitle the window or print a fake line. Each is shown as a backslash escape instead: \a \b
// \t \n \v \f \r by name, any other control character (C0, DEL, and C1 as UTF-8) as octal
// bytes (ESC is \033), and a backslash doubled so that the escapes cannot be mistaken. Where the
// backslash separates folders (Windows) it stays single, or every path would show doubled; names
// there cannot hold control characters. Other bytes, UTF-8 letters and bytes that are not UTF-8
// included, stay as they are.
std::string EscapeControls(std::string_view text);
