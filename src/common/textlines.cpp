/*
 * Line splitting, trimming, ASCII case, replacement, integer parsing and UTF-8 helpers for the
 * program's texts. A line ends at CR, LF or the pair CR LF. findLineEnd finds the next end 16
 * bytes at a time, and LineCursor walks the lines with it; splitLineViews, splitLines,
 * blankLineEnds and hasLineEnd all build on these. The case functions change only A to Z and a to
 * z, leaving every other byte, UTF-8 included, as it is.
 */
#include "common/textlines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The offset of the first CR or LF among the 16 bytes at `p`; 16 when there is none. Script lines
// are short, so most lines end within their first 16 bytes: one comparison of the whole block.
#if defined(__SSE2__)
unsigned lineEndIn16(const char* p) {
    // The load is unaligned, so `p` needs no alignment, but all 16 bytes must be readable;
    // findLineEnd calls this only while 16 bytes remain.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
    // Each byte sets one mask bit, byte 0 the lowest, so the lowest set bit is the first end: mask
    // 0b1000 gives 3. ctz is only called on a non-zero mask.
    return mask != 0 ? static_cast<unsigned>(__builtin_ctz(mask)) : 16U;
}
#else
unsigned lineEndIn16(const char* p) {
    for (unsigned k = 0; k < 16; ++k) {
        if (p[k] == '\r' || p[k] == '\n') {
            return k;
        }
    }
    return 16;
}
#endif

} // namespace

std::size_t findLineEnd(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    const char* data = text.data();
    std::size_t i = from;
    // Whole blocks run while 16 bytes remain, and the shorter tail goes byte by byte: for 20 bytes
    // from 0, one block covers 0 to 15, then 16 to 19 go singly.
    for (; i + 16 <= n; i += 16) {
        if (const unsigned k = lineEndIn16(data + i); k < 16) {
            return i + k;
        }
    }
    for (; i < n; ++i) {
        if (data[i] == '\r' || data[i] == '\n') {
            return i;
        }
    }
    // With no line end the text's size comes back, which callers compare against.
    return n;
}

bool LineCursor::next(std::string_view& line) {
    const std::size_t n = text_.size();
    // An empty text has no line, and a text that ends in a line end gives no empty line after it:
    // "a\n" gives only "a".
    if (pos_ >= n) {
        return false;
    }
    std::size_t i = findLineEnd(text_, pos_);
    line = text_.substr(pos_, i - pos_);
    if (i < n) {
        // CR LF counts as one end, a lone CR or LF as one each: "a\r\r\nb" gives "a", "", "b".
        i += (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ? 2 : 1;
    }
    pos_ = i;
    return true;
}

std::size_t LineCursor::skip(std::size_t count) {
    std::size_t passed = 0;
    std::string_view line;
    while (passed < count && next(line)) {
        ++passed;
    }
    // The count of lines passed, fewer than `count` when the text ran out.
    return passed;
}

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) {
        lines.push_back(line);
    }
    return lines;
}

bool hasLineEnd(std::string_view text) {
    return findLineEnd(text, 0) < text.size();
}

std::string blankLineEnds(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    LineCursor lines(text);
    std::string_view line;
    bool first = true;
    // Each line end, CR LF counted as one, becomes a single blank: "a\r\nb\n" gives "a b ".
    while (lines.next(line)) {
        if (!first) {
            result += ' ';
        }
        result += line;
        first = false;
    }
    // A line end at the very end starts no further line, but it is a line end all the same.
    if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        result += ' ';
    }
    return result;
}

std::vector<std::string> splitLines(std::string_view text) {
    const auto views = splitLineViews(text);
    return std::vector<std::string>(views.begin(), views.end());
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        // Two bytes for each CR LF, so the text is allocated once.
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

static bool isControlOrBlank(char c) {
    // Every byte up to 32, the space, counts, so tabs, line ends and NUL are trimmed; the unsigned
    // cast keeps bytes of 0x80 and above.
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimControlView(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isControlOrBlank(text[first])) {
        ++first;
    }
    while (last > first && isControlOrBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string trimControl(std::string_view text) {
    return std::string(trimControlView(text));
}

static char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
static char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = upperAscii(c);
    }
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upperAscii(a[i]) != upperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string replaceAllIgnoreCase(std::string_view text, std::string_view token,
                                 std::string_view value) {
    // An empty token would match everywhere, so the text comes back unchanged.
    if (token.empty() || text.size() < token.size()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Scanning resumes after the inserted value, so a value holding the token is not replaced
        // again: replacing "ab" by "abab" in "AB" gives "abab".
        if (i + token.size() <= text.size() &&
            equalsIgnoreAsciiCase(text.substr(i, token.size()), token)) {
            out += value;
            i += token.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::optional<int> parseInt32(std::string_view text) {
    // One leading plus is taken off, as from_chars accepts none; "+-5" is refused so that two
    // signs are not read.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, 10);
    // Empty text, a value outside int or any byte after the digits gives no value: "12a" and
    // "2147483648" both fail.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byteAt(at);
    if (lead < 0x80) {
        return 1;
    }
    // The second byte's range also rules out over-long forms, surrogates and code points past
    // U+10FFFF.
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        // A length of 1 for a byte of 0x80 or above means it starts no valid sequence, which
        // isValidUtf8 relies on.
        return 1;
    }
    // The size test comes before any read, so a sequence cut off at the end gives 1. For lead E0,
    // low is A0, so the over-long E0 80 80 fails while E0 A0 80 (U+0800) passes.
    if (at + length > text.size() || byteAt(at + 1) < low || byteAt(at + 1) > high) {
        return 1;
    }
    for (std::size_t i = 2; i < length; ++i) {
        // Bytes after the second need only be continuation bytes, 10xxxxxx.
        if ((byteAt(at + i) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

// Encodes one code point in one to four bytes chosen by its range: U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
