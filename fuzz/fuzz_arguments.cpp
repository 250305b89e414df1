// The parameter text of "Run" split into program arguments: it must give the words a POSIX shell
// gives for `set -- <text>`, wherever the shell would expand nothing. The reference below is a
// plain shell tokenizer that gives up on everything a shell would expand or treat as an
// operator.
#include "fuzzcheck.h"
#include "run/argumentsplitter.h"

#include <algorithm>
#include <optional>

namespace {

bool isShellBlank(char c) {
    return c == ' ' || c == '\t';
}

// Characters a shell treats as operators or expansions wherever they stand unquoted.
bool isSpecialUnquoted(char c) {
    return std::string_view("|&;<>()$`*?[").find(c) != std::string_view::npos;
}

// Characters special at the start of a word only.
bool isSpecialAtWordStart(char c) {
    return c == '#' || c == '~';
}

// Bytes outside the comparison: a shell cannot hold NUL, and a line end is not part of a field
// of a script line (in a shell it would end the command or join two lines).
bool isOutsideComparison(char c) {
    return c == '\0' || c == '\n';
}

// Unquoted CR, VT and FF separate words in the program on purpose, where a shell takes them as
// plain characters.
bool isProgramOnlyBlank(char c) {
    return c == '\r' || c == '\v' || c == '\f';
}

// The words of `set -- text`; nullopt where a shell would expand, run an operator, or reject an
// unclosed quote.
std::optional<std::vector<std::string>> shellWords(std::string_view text) {
    if (std::any_of(text.begin(), text.end(), isOutsideComparison)) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isProgramOnlyBlank(c)) {
            return std::nullopt;
        }
        if (isShellBlank(c)) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
            ++i;
            continue;
        }
        if (isSpecialUnquoted(c) || (!inWord && isSpecialAtWordStart(c))) {
            return std::nullopt;
        }
        inWord = true;
        if (c == '\\') {
            // A backslash at the very end stands for itself in sh and bash.
            word += i + 1 < text.size() ? text[i + 1] : '\\';
            i += 2;
        } else if (c == '\'') {
            const auto close = text.find('\'', i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            word += text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    return std::nullopt;
                }
                const char d = text[i];
                if (d == '"') {
                    ++i;
                    break;
                }
                if (d == '$' || d == '`') {
                    return std::nullopt;
                }
                if (d == '\\' && i + 1 < text.size() &&
                    std::string_view("$`\"\\").find(text[i + 1]) != std::string_view::npos) {
                    word += text[i + 1];
                    i += 2;
                } else {
                    word += d;
                    ++i;
                }
            }
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzBytes(data, size);
    const auto words = SplitArguments(text);
    if (const auto expected = shellWords(text)) {
        fuzzCheck(words == *expected, "the parameter splitter gives the words a shell gives");
    }
    return 0;
}
