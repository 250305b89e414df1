#include "gui/textbytes.h"

#include "common/textlines.h"

#include <QList>

namespace {

// The private-use character that stands for a byte B (0x80 to 0xFF): ByteBase + B.
constexpr char32_t ByteBase = 0xF700;
constexpr char32_t FirstByteCharacter = ByteBase + 0x80;
constexpr char32_t LastByteCharacter = ByteBase + 0xFF;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character of the valid UTF-8 sequence at `at` and its length; length 0 when the bytes
// there are no valid character (a stray byte, a cut or overlong sequence, a surrogate, a value
// beyond U+10FFFF).
struct Decoded {
    char32_t character = 0;
    std::size_t length = 0;
};

// What a lead byte of a multi-byte sequence says: the sequence's length, the character's bits it
// holds, and the smallest character of that length (anything below is an overlong form).
struct Lead {
    std::size_t length = 0;
    char32_t bits = 0;
    char32_t smallest = 0;
};

Lead leadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, byte & 0x1FU, 0x80};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {3, byte & 0x0FU, 0x800};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {4, byte & 0x07U, 0x10000};
    }
    return {};
}

Decoded decodeAt(std::string_view text, std::size_t at) {
    const auto first = static_cast<unsigned char>(text[at]);
    if (first < 0x80) {
        return {first, 1};
    }
    const Lead lead = leadOf(first);
    const std::size_t length = lead.length;
    char32_t character = lead.bits;
    if (length == 0) {
        return {};
    }
    if (at + length > text.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return {};
        }
        character = (character << 6) | (byte & 0x3F);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (character < lead.smallest || character > 0x10FFFF || surrogate) {
        return {};
    }
    return {character, length};
}

bool standsForAByte(char32_t character) {
    return character >= FirstByteCharacter && character <= LastByteCharacter;
}

} // namespace

QString qtText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Decoded decoded = decodeAt(bytes, at);
        if (decoded.length == 0 || standsForAByte(decoded.character)) {
            // Every byte of a sequence that is no usable character stands alone; all are >= 0x80.
            const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
            for (std::size_t i = 0; i < length; ++i) {
                text += QChar(
                    static_cast<char16_t>(ByteBase + static_cast<unsigned char>(bytes[at + i])));
            }
            at += length;
            continue;
        }
        const char32_t character[] = {decoded.character};
        text += QString::fromUcs4(character, 1);
        at += decoded.length;
    }
    return text;
}

std::string textBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    const QList<uint> characters = text.toUcs4();
    for (const uint character : characters) {
        if (standsForAByte(character)) {
            bytes += static_cast<char>(character - ByteBase);
        } else {
            appendUtf8(bytes, character);
        }
    }
    return bytes;
}
