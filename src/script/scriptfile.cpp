#include "script/scriptfile.h"

#include "common/legacytext.h"
#include "common/textlines.h"
#include "platform/memory.h"
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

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

// True when a group's first line is blank: such a group is no item.
bool isBlankGroup(const std::string_view* lines) {
    return trimControlView(lines[0]).empty();
}

// A first line (trimmed, not blank) of a switched-off item starts with ";".
bool isSwitchedOff(std::string_view firstLine) {
    return firstLine.front() == ';';
}

// The item of a group of eight lines whose first line is not blank. Each field is made once,
// straight from the file's text.
TBatchItem itemOf(const std::string_view* lines) {
    std::string_view first = trimControlView(lines[0]);
    const bool enabled = !isSwitchedOff(first);
    if (!enabled) {
        first.remove_prefix(1);
    }
    const CommandWord* command = commandAtStart(first);
    const std::string_view filename =
        command != nullptr ? trimControlView(first.substr(command->recognised.size())) : first;
    TBatchItem item{.Command = std::string(command != nullptr ? command->word : "Run"),
                    .Filename = std::string(filename),
                    .WorkingDir = std::string(lines[1]),
                    .Parameter = std::string(lines[2]),
                    .Priority = std::string(lines[7].empty() ? "Normal" : lines[7]),
                    .Max = std::string(lines[4]),
                    .Min = std::string(lines[5]),
                    .Delay = std::string(lines[3]),
                    .Wait = std::string(lines[6]),
                    .Enabled = enabled};
    if (command != nullptr && item.Filename.empty()) {
        applyOlderLayout(command->olderLayout, item.Filename, item.Parameter);
    }
    return item;
}

// The text fields of an item read from a file, each as the program's text (see
// textOfFileLine); `fromAnsi` is set when one was in the ANSI code page.
void convertFileFields(TBatchItem& item, bool& fromAnsi) {
    for (std::string* field : {&item.Filename, &item.WorkingDir, &item.Parameter, &item.Delay,
                               &item.Max, &item.Min, &item.Wait, &item.Priority}) {
        if (!isValidUtf8(*field)) {
            *field = textOfFileLine(*field, fromAnsi);
        }
    }
}

// The reader's part of the code page rule. Where the system has no ANSI code page (Linux), a
// field keeps its bytes and the fields are not even looked at.
class FieldText {
  public:
    void convert(TBatchItem& item) {
        if (active_) {
            convertFileFields(item, fromAnsi_);
        }
    }
    ScriptEncoding encoding() const {
        return fromAnsi_ ? ScriptEncoding::AnsiCodePage : ScriptEncoding::Utf8;
    }

  private:
    bool active_ = platform::hasAnsiCodePage();
    bool fromAnsi_ = false;
};

// The text written before the target on an item's first line: ";" for a switched-off item,
// then the command word.
std::string_view prefixOf(const TBatchItem& item) {
    const auto kind = commandFromWord(item.Command);
    return kind ? commandWord(*kind).prefix : std::string_view();
}

// The length of an item's eight lines with their line ends, so that the text of a batch is
// allocated once.
std::size_t textSizeOf(const TBatchItem& item) {
    return (item.Enabled ? 0 : 1) + prefixOf(item).size() + item.Filename.size() +
           item.WorkingDir.size() + item.Parameter.size() + item.Delay.size() + item.Max.size() +
           item.Min.size() + item.Wait.size() + item.Priority.size() + 2 * LinesPerItem;
}

// A failed read of the script's file.
struct ReadError {
    std::error_code error;
};

// A script held in memory, handed out in pieces of at most a given size, as short reads of a
// file would hand it out.
class TextPieces {
  public:
    TextPieces(std::string_view text, std::size_t pieceSize)
        : text_(text), pieceSize_(std::max<std::size_t>(pieceSize, 1)) {}

    long long read(char* into, std::size_t size) {
        const std::size_t n = std::min({size, pieceSize_, text_.size() - readSoFar_});
        if (n > 0) {
            std::memcpy(into, text_.data() + readSoFar_, n);
        }
        readSoFar_ += n;
        return static_cast<long long>(n);
    }
    std::uint64_t sizeAtOpen() const { return text_.size(); }
    // Text in memory is always there to read.
    std::error_code error() const { return {}; }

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
    explicit ScriptLines(Source& file)
        : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(PieceSize)),
          capacity_(PieceSize) {}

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

    // The bytes of the file handed out as lines so far.
    std::uint64_t bytesPassed() const { return dropped_ + start_; }

  private:
    // The line starting at `pos`, when its end is in the buffer (or the file has ended);
    // `pos` then moves past its line end.
    bool completeLine(std::size_t& pos, std::string_view& line) const {
        const std::size_t n = size_;
        if (pos >= n) {
            return false;
        }
        const char* text = buffer_.get();
        std::size_t i = findLineEnd(std::string_view(text, n), pos);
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

    // Keeps the lines not handed out yet at the front of the buffer and reads more after them;
    // the buffer grows when they fill half of it, so a long group of lines always fits.
    void readMore() {
        const std::size_t kept = size_ - start_;
        if (kept > capacity_ / 2) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
            std::memcpy(larger.get(), buffer_.get() + start_, kept);
            buffer_ = std::move(larger);
            capacity_ *= 2;
        } else {
            std::memmove(buffer_.get(), buffer_.get() + start_, kept);
        }
        dropped_ += start_;
        start_ = 0;
        size_ = kept;
        const long long n = file_.read(buffer_.get() + size_, capacity_ - size_);
        if (n < 0) {
            throw ReadError{file_.error()};
        }
        size_ += static_cast<std::size_t>(n);
        atEnd_ = n == 0;
    }

    static constexpr std::size_t PieceSize = 256 * 1024;
    Source& file_;
    std::unique_ptr<char[]> buffer_; // not zero-filled: every byte used was read
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t start_ = 0;
    std::uint64_t dropped_ = 0;
    bool atEnd_ = false;
};

ScriptLoadResult failedRead(const std::error_code& error) {
    return error == std::errc::file_too_large ? ScriptLoadResult::TooLarge
                                              : ScriptLoadResult::Unreadable;
}

// Calls `visit` with the eight lines of each group after the header, in one pass over the
// file; NotAScript without the header.
template <class Source, class Visit> ScriptLoadResult readGroups(Source& file, Visit visit) {
    try {
        ScriptLines<Source> lines(file);
        std::array<std::string_view, LinesPerItem> group;
        if (lines.next(group.data(), 1) != 1 || !isScriptHeader(group[0])) {
            return ScriptLoadResult::NotAScript;
        }
        while (lines.next(group.data(), group.size()) == group.size()) {
            visit(group.data(), lines.bytesPassed());
        }
        return ScriptLoadResult::Loaded;
    } catch (const ReadError& failure) {
        return failedRead(failure.error);
    }
}

// Room for the items of the whole file, judged from the bytes the first items took, so that a
// large batch is allocated once rather than moved as it grows. Memory reserved beyond the items
// is never touched, so it costs no resident memory.
void reserveForTheRest(TBatch& batch, std::uint64_t bytesPassed, std::uint64_t fileSize) {
    if (bytesPassed == 0 || fileSize <= bytesPassed) {
        return;
    }
    const double perByte = static_cast<double>(batch.size()) / static_cast<double>(bytesPassed);
    batch.reserve(static_cast<std::size_t>(perByte * static_cast<double>(fileSize) * 1.05) + 16);
    platform::adviseLargePages(batch.data(), batch.capacity() * sizeof(TBatchItem));
}

// Makes an item straight in the batch's storage: emplace_back constructs from this, and the
// item returned is that very object, without a move.
struct ItemOfGroup {
    const std::string_view* lines;
    operator TBatchItem() const { return itemOf(lines); }
};

template <class Source>
ScriptLoadResult readBatch(Source& file, TBatch& batch, ScriptEncoding* encoding) {
    constexpr std::size_t JudgedAfter = 256;
    TBatch loaded;
    FieldText text;
    const auto result = readGroups(file, [&](const std::string_view* group, std::uint64_t passed) {
        if (isBlankGroup(group)) {
            return;
        }
        text.convert(loaded.emplace_back(ItemOfGroup{group}));
        if (loaded.size() == JudgedAfter) {
            reserveForTheRest(loaded, passed, file.sizeAtOpen());
        }
    });
    if (result == ScriptLoadResult::Loaded) {
        batch = std::move(loaded);
        if (encoding != nullptr) {
            *encoding = text.encoding();
        }
    }
    return result;
}

template <class Source> ScriptLoadResult readRun(Source& file, ScriptRun& run) {
    ScriptRun loaded;
    FieldText text;
    const auto result = readGroups(file, [&](const std::string_view* group, std::uint64_t) {
        const std::string_view first = trimControlView(group[0]);
        if (first.empty()) {
            return;
        }
        if (!isSwitchedOff(first)) {
            loaded.items.push_back({loaded.rows, itemOf(group)});
            text.convert(loaded.items.back().item);
        }
        ++loaded.rows;
    });
    if (result == ScriptLoadResult::Loaded) {
        run = std::move(loaded);
    }
    return result;
}

} // namespace

TBatch parseScriptLines(const std::vector<std::string_view>& lines) {
    TBatch batch;
    FieldText text;
    if (lines.empty()) {
        return batch;
    }
    const std::size_t groups = (lines.size() - 1) / LinesPerItem;
    for (std::size_t k = 0; k < groups; ++k) {
        const std::string_view* group = &lines[1 + k * LinesPerItem];
        if (!isBlankGroup(group)) {
            text.convert(batch.emplace_back(itemOf(group)));
        }
    }
    return batch;
}

ScriptLoadResult readScriptFile(const std::string& path, TBatch& batch, ScriptEncoding* encoding) {
    platform::FileReader file;
    if (const std::error_code error = file.open(path)) {
        return failedRead(error);
    }
    return readBatch(file, batch, encoding);
}

ScriptLoadResult readScriptText(std::string_view text, TBatch& batch, std::size_t pieceSize,
                                ScriptEncoding* encoding) {
    TextPieces pieces(text, pieceSize);
    return readBatch(pieces, batch, encoding);
}

ScriptLoadResult readScriptFileForRun(const std::string& path, ScriptRun& run) {
    platform::FileReader file;
    if (const std::error_code error = file.open(path)) {
        return failedRead(error);
    }
    return readRun(file, run);
}

ScriptLoadResult readScriptTextForRun(std::string_view text, ScriptRun& run,
                                      std::size_t pieceSize) {
    TextPieces pieces(text, pieceSize);
    return readRun(pieces, run);
}

namespace {

// The batch with every field as a file in the ANSI code page gets it (see ansiFileLine).
TBatch inAnsiCodePage(const TBatch& batch) {
    TBatch converted = batch;
    for (TBatchItem& item : converted) {
        for (std::string* field : {&item.Filename, &item.WorkingDir, &item.Parameter, &item.Delay,
                                   &item.Max, &item.Min, &item.Wait, &item.Priority}) {
            *field = ansiFileLine(*field);
        }
    }
    return converted;
}

// The writer over any list of items in row order: a loaded batch or the editor's rows.
template <class Items> std::string textOf(const Items& batch) {
    std::size_t size = ScriptHeader.size() + 2;
    for (const auto& item : batch) {
        size += textSizeOf(item);
    }
    // Sized once and filled by copying each field into place: a large batch's text is written
    // in one sweep over its items.
    std::string text(size, '\0');
    char* out = text.data();
    const auto put = [&out](std::string_view part) {
        if (!part.empty()) { // an empty view may have no data at all, which memcpy may not take
            std::memcpy(out, part.data(), part.size());
            out += part.size();
        }
    };
    const auto putLine = [&](std::string_view line) {
        put(line);
        put("\r\n");
    };
    putLine(ScriptHeader);
    for (const auto& item : batch) {
        if (!item.Enabled) {
            put(";");
        }
        put(prefixOf(item));
        putLine(item.Filename);
        putLine(item.WorkingDir);
        putLine(item.Parameter);
        putLine(item.Delay);
        putLine(item.Max);
        putLine(item.Min);
        putLine(item.Wait);
        putLine(item.Priority);
    }
    return text;
}

template <class Items> bool canHold(const Items& batch) {
    return std::none_of(batch.begin(), batch.end(), holdsLineEnd);
}

template <class Items>
std::error_code writeItems(const std::string& path, const Items& batch, ScriptEncoding encoding) {
    if (!canHold(batch)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return platform::replaceFileAtomically(path, scriptText(batch, encoding));
}

} // namespace

std::string scriptText(const TBatch& batch, ScriptEncoding encoding) {
    if (encoding == ScriptEncoding::AnsiCodePage) {
        return textOf(inAnsiCodePage(batch));
    }
    return textOf(batch);
}

std::string scriptText(const BatchRows& batch, ScriptEncoding encoding) {
    if (encoding == ScriptEncoding::AnsiCodePage) {
        return textOf(inAnsiCodePage(batch.toBatch()));
    }
    return textOf(batch);
}

bool scriptCanHold(const TBatch& batch) {
    return canHold(batch);
}

std::error_code writeScriptFile(const std::string& path, const TBatch& batch,
                                ScriptEncoding encoding) {
    return writeItems(path, batch, encoding);
}

std::error_code writeScriptFile(const std::string& path, const BatchRows& batch,
                                ScriptEncoding encoding) {
    return writeItems(path, batch, encoding);
}

std::string withScriptExtension(const std::string& path) {
    if (platform::filePart(path).find('.') != std::string::npos) {
        return path;
    }
    return path + std::string(ScriptExtension);
}
