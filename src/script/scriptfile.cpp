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
// named "copyall.sh" stays a "Run" item.
bool startsWithCommandWord(std::string_view upper, std::string_view word) {
    if (upper.size() < word.size() || upper.substr(0, word.size()) != word) {
        return false;
    }
    return upper.size() == word.size() || static_cast<unsigned char>(upper[word.size()]) <= 32;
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

// Fills an item from its eight lines; false for a group whose first line is blank.
bool parseItem(const std::string_view* lines, TBatchItem& item) {
    std::string t = trimControl(lines[0]);
    if (t.empty()) {
        return false;
    }
    item.Enabled = t.front() != ';';
    if (!item.Enabled) {
        t.erase(0, 1);
    }
    std::string parameter(lines[2]);
    item.Command = "Run";
    item.Filename = t;
    const std::string upper = asciiUpper(t);
    for (const auto& command : CommandWords) {
        if (command.recognised.empty() || !startsWithCommandWord(upper, command.recognised)) {
            continue;
        }
        item.Command = std::string(command.word);
        item.Filename = trimControl(std::string_view(t).substr(command.recognised.size()));
        if (item.Filename.empty()) {
            applyOlderLayout(command.olderLayout, item.Filename, parameter);
        }
        break;
    }
    item.WorkingDir = lines[1];
    item.Parameter = std::move(parameter);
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

// Reads the next whole group of an item's lines; false when fewer remain.
bool nextGroup(LineCursor& cursor, std::array<std::string_view, LinesPerItem>& group) {
    for (auto& line : group) {
        if (!cursor.next(line)) {
            return false;
        }
    }
    return true;
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The items of the lines after the header. The items are counted first so the batch is
// allocated once, at its size: a file of blank lines costs no memory per line or group.
TBatch parseScriptBody(const LineCursor& body) {
    std::size_t count = 0;
    std::array<std::string_view, LinesPerItem> group;
    for (LineCursor cursor = body; nextGroup(cursor, group);) {
        count += isBlank(group[0]) ? 0 : 1;
    }
    TBatch batch;
    batch.reserve(count);
    for (LineCursor cursor = body; nextGroup(cursor, group);) {
        TBatchItem item;
        if (parseItem(group.data(), item)) {
            batch.push_back(std::move(item));
        }
    }
    return batch;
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
        if (parseItem(&lines[1 + k * LinesPerItem], item)) {
            batch.push_back(std::move(item));
        }
    }
    return batch;
}

ScriptLoadResult readScriptFile(const std::string& path, TBatch& batch) {
    std::string text;
    if (platform::readWholeFile(path, text) != 0) {
        return ScriptLoadResult::Unreadable;
    }
    LineCursor cursor(text);
    std::string_view header;
    if (!cursor.next(header) || !isScriptHeader(header)) {
        return ScriptLoadResult::NotAScript;
    }
    batch = parseScriptBody(cursor);
    return ScriptLoadResult::Loaded;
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
