/*
 * Escapes a text byte by byte for a terminal. Each byte is tested in turn as a backslash, a named
 * control, another C0 byte or DEL, then as the lead of a UTF-8 C1 pair; any other byte is copied.
 */
#include "common/terminaltext.h"

#include "platform/paths.h"

namespace {

char namedEscape(unsigned char c) {
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\v':
        return 'v';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    default:
        return 0;
    }
}

// Writes a byte as three octal digits, top two bits first: ESC, 0x1B, gives \033.
void appendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + ((c >> 6) & 7));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

// U+0080..U+009F, which some terminals take as control sequences.
bool isUtf8C1(std::string_view text, std::size_t i) {
    // The size test comes before the next byte is read, so a 0xC2 at the very end is copied as it
    // is.
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

} // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            out += platform::isFolderSeparator('\\') ? "\\" : "\\\\";
        } else if (const char name = namedEscape(c)) {
            out += '\\';
            out += name;
        } else if (c < 0x20 || c == 0x7F) {
            appendOctal(out, c);
        } else if (isUtf8C1(text, i)) {
            // A C1 character is two bytes, 0xC2 0x85 for U+0085, so both are written in octal,
            // \302\205, and ++i steps past the second.
            appendOctal(out, c);
            appendOctal(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
