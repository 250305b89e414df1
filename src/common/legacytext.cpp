#include "common/legacytext.h"

#include "common/textlines.h"
#include "platform/codepage.h"

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string textOfFileLine(std::string_view line, bool& fromAnsi) {
    if (isValidUtf8(line)) {
        return std::string(line);
    }
    if (auto converted = platform::fromAnsiCodePage(line)) {
        fromAnsi = true;
        return std::move(*converted);
    }
    return std::string(line);
}

std::string ansiFileLine(std::string_view text) {
    const auto ansi = platform::toAnsiCodePage(text);
    // Bytes of the code page that happen to form other UTF-8 ("Ã©" is the UTF-8 of "é") would
    // be read back as that: such a line stays UTF-8.
    if (ansi && (*ansi == text || !isValidUtf8(*ansi))) {
        return *ansi;
    }
    return std::string(text);
}
