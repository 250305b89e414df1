#include "settings/inifile.h"

#include "common/legacytext.h"
#include "common/textlines.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <algorithm>
#include <utility>

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trimBlanks(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        return trimBlanks(line.substr(1, line.size() - 2));
    }
    return std::nullopt;
}

// The key of a "key=value" line.
std::optional<std::string_view> keyOf(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || sectionOf(line)) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(0, eq));
}

struct Place {
    std::optional<std::size_t> sectionLine; // the section's header
    std::optional<std::size_t> keyLine;     // the key's line inside the section
    std::size_t sectionEnd = 0;             // one past the last line of the section
};

Place locate(const std::vector<std::string>& lines, const std::string& section,
             const std::string& key) {
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (inside) {
                return place; // only the first section of that name counts
            }
            inside = equalsIgnoreAsciiCase(*name, section);
            if (inside) {
                place.sectionLine = i;
                place.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        if (!trimBlanks(lines[i]).empty()) {
            place.sectionEnd = i + 1;
        }
        if (!place.keyLine) {
            if (const auto k = keyOf(lines[i]); k && equalsIgnoreAsciiCase(*k, key)) {
                place.keyLine = i;
            }
        }
    }
    return place;
}

// The value as its line holds it: in double quotes where reading would otherwise change it,
// since reading drops blanks at either end and takes a pair of enclosing quotes off.
std::string storedValue(const std::string& value) {
    const bool edgeBlank = !value.empty() && trimBlanks(value).size() != value.size();
    const bool enclosed = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                          value.back() == value.front();
    return edgeBlank || enclosed ? '"' + value + '"' : value;
}

// True when a line of the file is in the system's ANSI code page, so lines written into it go in
// that code page too (see ansiFileLine); never where the system has none.
bool holdsAnsiLine(const std::vector<std::string>& lines) {
    return platform::hasAnsiCodePage() &&
           std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return !isValidUtf8(line); });
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile IniFile::fromText(std::string path, std::string_view text) {
    IniFile file(std::move(path));
    file.lines_ = splitLines(text);
    file.ansi_ = holdsAnsiLine(file.lines_);
    file.loaded_ = true;
    return file;
}

void IniFile::load() const {
    if (loaded_) {
        return;
    }
    std::string text;
    const std::error_code error = platform::readWholeFile(path_, text);
    // A missing file reads as empty; any other failure forbids writing, so a file that could
    // not be read is never replaced by the few keys the program knows.
    unreadable_ = error && error != std::errc::no_such_file_or_directory;
    if (!error) {
        lines_ = splitLines(text);
        ansi_ = holdsAnsiLine(lines_);
    }
    loaded_ = true;
}

std::optional<std::string> IniFile::readString(const std::string& section,
                                               const std::string& key) const {
    load();
    const Place place = locate(lines_, section, key);
    if (!place.keyLine) {
        return std::nullopt;
    }
    const std::string& line = lines_[*place.keyLine];
    std::string_view value = trimBlanks(std::string_view(line).substr(line.find('=') + 1));
    // A value enclosed in a pair of double or single quotes is read without them, as the
    // private-profile files this one follows are read.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    bool fromAnsi = false;
    return textOfFileLine(value, fromAnsi);
}

void IniFile::setKey(std::vector<std::string>& lines, const std::string& section,
                     const std::string& key, const std::string& value) const {
    const Place place = locate(lines, section, key);
    const auto asFileHasIt = [this](std::string line) { return ansi_ ? ansiFileLine(line) : line; };
    const std::string entry = asFileHasIt(key + "=" + storedValue(value));
    if (place.keyLine) {
        lines[*place.keyLine] = entry;
    } else if (place.sectionLine) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd), entry);
    } else {
        if (!lines.empty() && !trimBlanks(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.push_back(asFileHasIt("[" + section + "]"));
        lines.push_back(entry);
    }
}

bool IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    load();
    // A line end inside a value would start new lines (and could forge keys of its own).
    if (unreadable_ || hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value)) {
        return false;
    }
    if (holding_) {
        setKey(lines_, section, key, value);
        held_ = true;
        return true;
    }
    std::vector<std::string> lines = lines_;
    setKey(lines, section, key, value);
    if (platform::replaceFileAtomically(path_, joinLinesCrLf(lines))) {
        return false;
    }
    lines_ = std::move(lines);
    return true;
}

void IniFile::holdWrites() {
    holding_ = true;
}

bool IniFile::commitWrites() {
    const bool changed = std::exchange(held_, false);
    holding_ = false;
    if (!changed) {
        return true;
    }
    if (platform::replaceFileAtomically(path_, text())) {
        loaded_ = false; // read the file again: what it holds is what counts
        lines_.clear();
        return false;
    }
    return true;
}

std::string IniFile::text() const {
    load();
    return joinLinesCrLf(lines_);
}
