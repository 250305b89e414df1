#include "platform/posix/desktopentry_posix.h"

#include <string_view>

namespace platform::detail {

std::string DesktopStringValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Readers drop blanks at the start of a value.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DesktopExecArgument(const std::string& argument) {
    // Characters with a meaning in an Exec line; an argument holding one must be quoted.
    constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    if (argument.empty() || argument.find_first_of(Reserved) != std::string::npos) {
        quoted = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        quoted += '"';
    } else {
        // Left bare where nothing needs quoting: simple openers take the first word of the line
        // literally, quotes included.
        quoted = argument;
    }
    std::string exec;
    for (const char c : quoted) {
        exec += c;
        if (c == '%') {
            exec += '%'; // a lone '%' would start a field code
        }
    }
    return DesktopStringValue(exec);
}

} // namespace platform::detail
