#include "script/scriptfile.h"

#include "common/textlines.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>

bool isScriptHeader(std::string_view line) {
    return line.size() == ScriptHeader.size() && asciiLower(line) == asciiLower(ScriptHeader);
}

namespace {

// A command word counts only when a blank or the end of the line follows it, so a program
// named "copyall.sh" stays a "Run" item. ASCII letter case is ignored.
bool startsWithCommandWord(std::string_view text, std::string_view upperWord) {
    if (text.size() < upperWord.size() ||
        !equalsIgnoreAsciiCase(text.substr(0, upperWord.size()), upperWord)) {
        return false;
    }
    return text.size() == upperWord.size() ||
           static_cast<unsigned char>(text[upperWord.size()]) <= 32;
}

const CommandWord* commandAtStart(std::string_view text) {
    for (const auto& command : CommandWords) {
        if (!command.recognised.empty() && startsWithCommandWord(text, command.recognised)) {
            return &command;
        }
    }
    return nullptr;
}

void applyOlderLayout(OlderLayout layout, std::string& filename, std::string& parameter) {
    switch (layout) {
    case OlderLayout::SplitAtComma: {
        const auto comma = parameter.find(',');
        if (comma == std::string::npos) {
            filename.clear();
        } else {
            filename = parameter.substr(0, comma);
            parameter = parameter.substr(comma + 1);
        }
        break;
    }
    case OlderLayout::WholeLine:
        filename = parameter;
        parameter.clear();
        break;
    case OlderLayout::None:
        break;
    }
}

// Fills an item from its eight lines; false for a group whose first line is blank. Each field
// is copied once, straight from the file's text.
bool parseItem(const std::string_view* lines, TBatchItem& item, ScriptUse use) {
    std::string_view first = trimControlView(lines[0]);
    if (first.empty()) {
        return false;
    }
    item.Enabled = first.front() != ';';
    if (!item.Enabled) {
        if (use == ScriptUse::Run) {
            return true;
        }
        first.remove_prefix(1);
    }
    item.Parameter = lines[2];
    if (const CommandWord* command = commandAtStart(first)) {
        item.Command = command->word;
        item.Filename = trimControlView(first.substr(command->recognised.size()));
        if (item.Filename.empty()) {
            applyOlderLayout(command->olderLayout, item.Filename, item.Parameter);
        }
    } else {
        item.Command = "Run";
        item.Filename = first;
    }
    item.WorkingDir = lines[1];
    item.Delay = lines[3];
    item.Max = lines[4];
    item.Min = lines[5];
    item.Wait = lines[6];
    item.Priority = lines[7].empty() ? std::string_view("Normal") : lines[7];
    return true;
}

std::string firstLineOf(const TBatchItem& item) {
    std::string line = item.Enabled ? "" : ";";
    if (const auto kind = commandFromWord(item.Command)) {
        line += commandWord(*kind).prefix;
    }
    line += item.Filename;
    return line;
}

void appendLine(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

// A failed read of the script's file.
struct ReadError {
    int error;
};

// A script held in memory, handed out in pieces of at most a given size, as short reads of a
// file would hand it out.
class TextPieces {
  public:
    TextPieces(std::string_view text, std::size_t pieceSize)
        : text_(text), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {}

    long long appendTo(std::string& buffer, std::size_t size) {
        const std::size_t n = std::min({size, pieceSize_, text_.size() - readSoFar_});
        buffer.append(text_.substr(readSoFar_, n));
        readSoFar_ += n;
        return static_cast<long long>(n);
    }
    int rewind() {
        readSoFar_ = 0;
        return 0;
    }

  private:
    std::string_view text_;
    std::size_t pieceSize_;
    std::size_t readSoFar_ = 0;
};

// The lines of a script file, read in pieces: only the lines being looked at are in memory, so
// a large script needs memory for its items, not for its text. `Source` is a
// platform::FileReader or TextPieces.
template <class Source> class ScriptLines {
  public:
    explicit ScriptLines(Source& file) : file_(file) {}

    // Views of the next `count` lines, valid until the next call; fewer only at the end of the
    // file. A read error raises ReadError.
    std::size_t next(std::string_view* lines, std::size_t count) {
        for (;;) {
            std::size_t found = 0;
            std::size_t pos = start_;
            while (found < count && completeLine(pos, lines[found])) {
                ++found;
            }
            if (found == count || atEnd_) {
                start_ = pos;
                return found;
            }
            readMore();
        }
    }

  private:
    // The line starting at `pos`, when its end is in the buffer (or the file has ended);
    // `pos` then moves past its line end.
    bool completeLine(std::size_t& pos, std::string_view& line) const {
        const std::size_t n = buffer_.size();
        if (pos >= n) {
            return false;
        }
        const char* text = buffer_.data();
        std::size_t i = findLineEnd(buffer_, pos);
        // A CR as the last byte read may be the first half of CR LF.
        if (i == n ? !atEnd_ : (text[i] == '\r' && i + 1 == n && !atEnd_)) {
            return false;
        }
        line = std::string_view(text + pos, i - pos);
        if (i < n) {
            i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        }
        pos = i;
        return true;
    }

    void readMore() {
        buffer_.erase(0, start_);
        start_ = 0;
        const long long n = file_.appendTo(buffer_, std::max(PieceSize, buffer_.size()));
        if (n < 0) {
            throw ReadError{static_cast<int>(-n)};
        }
        atEnd_ = n == 0;
    }

    static constexpr std::size_t PieceSize = 256 * 1024;
    Source& file_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool atEnd_ = false;
};

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The lines after the header: true when the header is there.
template <class Source> bool skipHeader(ScriptLines<Source>& lines) {
    std::string_view header;
    return lines.next(&header, 1) == 1 && isScriptHeader(header);
}

// The number of items a script holds, so that its batch is allocated once, at its size: a
// script of blank lines then costs no memory per line or group.
template <class Source> std::size_t countItems(ScriptLines<Source>& lines) {
    std::size_t count = 0;
    std::array<std::string_view, LinesPerItem> group;
    while (lines.next(group.data(), group.size()) == group.size()) {
        count += isBlank(group[0]) ? 0 : 1;
    }
    return count;
}

template <class Source>
TBatch parseItems(ScriptLines<Source>& lines, std::size_t count, ScriptUse use) {
    TBatch batch;
    batch.reserve(count);
    std::array<std::string_view, LinesPerItem> group;
    while (lines.next(group.data(), group.size()) == group.size()) {
        batch.emplace_back();
        if (!parseItem(group.data(), batch.back(), use)) {
            batch.pop_back();
        }
    }
    return batch;
}

template <class Source>
ScriptLoadResult readScript(Source& file, TBatch& batch, ScriptUse use = ScriptUse::Edit) {
    try {
        // Read twice: once to count the items, once to fill them in.
        ScriptLines<Source> counting(file);
        if (!skipHeader(counting)) {
            return ScriptLoadResult::NotAScript;
        }
        const std::size_t count = countItems(counting);
        if (file.rewind() != 0) {
            return ScriptLoadResult::Unreadable;
        }
        ScriptLines<Source> reading(file);
        if (!skipHeader(reading)) {
            return ScriptLoadResult::NotAScript; // changed between the two reads
        }
        batch = parseItems(reading, count, use);
        return ScriptLoadResult::Loaded;
    } catch (const ReadError&) {
        return ScriptLoadResult::Unreadable;
    }
}

} // namespace

TBatch parseScriptLines(const std::vector<std::string_view>& lines) {
    TBatch batch;
    if (lines.empty()) {
        return batch;
    }
    const std::size_t groups = (lines.size() - 1) / LinesPerItem;
    for (std::size_t k = 0; k < groups; ++k) {
        TBatchItem item;
        if (parseItem(&lines[1 + k * LinesPerItem], item, ScriptUse::Edit)) {
            batch.push_back(std::move(item));
        }
    }
    return batch;
}

ScriptLoadResult readScriptFile(const std::string& path, TBatch& batch, ScriptUse use) {
    platform::FileReader file;
    if (file.open(path) != 0) {
        return ScriptLoadResult::Unreadable;
    }
    return readScript(file, batch, use);
}

ScriptLoadResult readScriptText(std::string_view text, TBatch& batch, std::size_t pieceSize) {
    TextPieces pieces(text, pieceSize);
    return readScript(pieces, batch);
}

std::string scriptText(const TBatch& batch) {
    std::string text;
    text.reserve(16 + batch.size() * 64);
    appendLine(text, ScriptHeader);
    for (const auto& item : batch) {
        appendLine(text, firstLineOf(item));
        appendLine(text, item.WorkingDir);
        appendLine(text, item.Parameter);
        appendLine(text, item.Delay);
        appendLine(text, item.Max);
        appendLine(text, item.Min);
        appendLine(text, item.Wait);
        appendLine(text, item.Priority);
    }
    return text;
}

int writeScriptFile(const std::string& path, const TBatch& batch) {
    return platform::replaceFileAtomically(path, scriptText(batch));
}

std::string withScriptExtension(const std::string& path) {
    if (platform::filePart(path).find('.') != std::string::npos) {
        return path;
    }
    return path + std::string(ScriptExtension);
}
