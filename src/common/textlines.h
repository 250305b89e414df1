#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The position of the first CR or LF in `text` at or after `from`; text.size() when none.
std::size_t findLineEnd(std::string_view text, std::size_t from);

// Walks the lines of a text one at a time, ending them at CR LF, a lone CR and a lone LF, so a
// reader needs no memory per line. A last line without a line end counts.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // False at the end of the text; otherwise `line` views the next line, without its end.
    bool next(std::string_view& line);
    // Passes over up to `count` lines; the number passed.
    std::size_t skip(std::size_t count);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// True when the text holds a CR or an LF.
bool hasLineEnd(std::string_view text);
// The text with each line end (CR LF, a lone CR, a lone LF) turned into one blank, as a
// single-line field takes pasted lines.
std::string blankLineEnds(std::string_view text);

// Splits text into lines at CR LF, a lone CR and a lone LF. A last line without a line end
// counts; an empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);
// The same as views into `text`, which must outlive them.
std::vector<std::string_view> splitLineViews(std::string_view text);
// Joins lines, each followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

// Removes leading and trailing characters of code 32 or below.
std::string trimControl(std::string_view text);
std::string_view trimControlView(std::string_view text);
// Upper- and lower-casing of the ASCII letters only.
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// The length of the character that starts at `at`: a valid UTF-8 sequence (no over-long form,
// surrogate or code point past U+10FFFF); a byte that starts no valid sequence counts alone.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
// Appends the UTF-8 sequence of a code point.
void appendUtf8(std::string& out, char32_t code);

// Replaces every occurrence of `token` (ASCII case ignored) with `value`.
std::string replaceAllIgnoreCase(std::string_view text, std::string_view token,
                                 std::string_view value);

// The integer value of a text, as a strict decimal number with an optional sign; nullopt
// when the text is not such a number or does not fit 32 bits.
std::optional<int> parseInt32(std::string_view text);
