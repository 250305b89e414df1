#include "run/argumentsplitter.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Inside double quotes a backslash keeps its meaning only before these.
bool escapableInDoubleQuotes(char c) {
    return c == '$' || c == '`' || c == '"' || c == '\\' || c == '\n';
}

class Splitter {
  public:
    explicit Splitter(std::string_view text) : text_(text) {}

    std::vector<std::string> run() {
        // `pos_` can pass the end after an unclosed quote, which is why the test is `<` and not
        // `!=`.
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (isBlank(c)) {
                endWord();
                ++pos_;
            } else if (c == '\'') {
                singleQuoted();
            } else if (c == '"') {
                doubleQuoted();
            } else if (c == '\\') {
                escaped();
            } else {
                append(c);
                ++pos_;
            }
        }
        endWord();
        return std::move(words_);
    }

  private:
    void append(char c) {
        word_ += c;
        inWord_ = true;
    }

    // `inWord_` is kept apart from `word_.empty()` so that a quoted empty string still ends as a
    // word. The clear after the move puts the moved-from string into a known empty state.
    void endWord() {
        if (inWord_) {
            words_.push_back(std::move(word_));
            word_.clear();
            inWord_ = false;
        }
    }

    void singleQuoted() {
        inWord_ = true; // '' is an empty word of its own
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '\'') {
            word_ += text_[pos_++];
        }
        ++pos_; // the closing quote, or past the end
    }

    void doubleQuoted() {
        inWord_ = true;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const char c = text_[pos_];
            // A backslash before any other character stays as it is: "\x" keeps both characters,
            // while "\$" gives "$".
            if (c == '\\' && pos_ + 1 < text_.size() && escapableInDoubleQuotes(text_[pos_ + 1])) {
                if (text_[pos_ + 1] != '\n') { // backslash + line break joins the lines
                    word_ += text_[pos_ + 1];
                }
                pos_ += 2;
            } else {
                word_ += c;
                ++pos_;
            }
        }
        ++pos_;
    }

    void escaped() {
        if (pos_ + 1 >= text_.size()) { // a trailing backslash stands for itself
            append('\\');
            ++pos_;
            return;
        }
        const char next = text_[pos_ + 1];
        pos_ += 2;
        // A backslash before a line break drops both characters and joins the lines without
        // starting a word.
        if (next != '\n') {
            append(next);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string word_;
    bool inWord_ = false;
    std::vector<std::string> words_;
};

} // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
    return Splitter(text).run();
}
