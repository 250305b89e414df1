// The settings file from anywhere, and keys written into it: up to the first NUL byte the input
// is the file's text; after it come records "section\1key\1value" separated by NUL bytes. A
// record with a value is written, one without is only read. Every value written reads back as
// written, from the lines in memory and from the text they are saved as; every other key keeps
// the value it had.
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "settings/inifile.h"

#include <map>
#include <optional>
#include <utility>

namespace {

struct Record {
    std::string section;
    std::string key;
    std::optional<std::string> value; // none: only read
};

Record recordOf(std::string_view text) {
    Record r;
    const auto firstSeparator = text.find('\1');
    r.section = text.substr(0, firstSeparator);
    if (firstSeparator == std::string_view::npos) {
        return r;
    }
    const auto rest = text.substr(firstSeparator + 1);
    const auto secondSeparator = rest.find('\1');
    r.key = rest.substr(0, secondSeparator);
    if (secondSeparator != std::string_view::npos) {
        r.value = std::string(rest.substr(secondSeparator + 1));
    }
    return r;
}

bool hasEdgeBlank(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !name.empty() && (blank(name.front()) || blank(name.back()));
}

// Names the file can hold so that they are found again: the format drops blanks around names,
// ends a key at its first "=", and takes a line "[...]" for a section header, so a key that
// starts with "[" could become one. The program's own names are plain words.
bool isStorableName(const Record& r) {
    return !hasLineEnd(r.section) && !hasLineEnd(r.key) && !hasEdgeBlank(r.section) &&
           !hasEdgeBlank(r.key) && r.key.find('=') == std::string::npos &&
           (r.key.empty() || r.key.front() != '[');
}

using Name = std::pair<std::string, std::string>;
Name nameOf(const Record& r) {
    return {asciiLower(r.section), asciiLower(r.key)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzBytes(data, size);
    const auto textEnd = input.find('\0');
    const std::string_view text = input.substr(0, textEnd);
    std::vector<Record> records;
    if (textEnd != std::string_view::npos) {
        for (const auto& piece : splitAtNul(input.substr(textEnd + 1))) {
            records.push_back(recordOf(piece));
        }
    }

    IniFile file = IniFile::fromText("", text);
    std::map<Name, std::optional<std::string>> expected;
    for (const auto& r : records) {
        expected.emplace(nameOf(r), file.readString(r.section, r.key));
    }
    file.holdWrites();
    for (const auto& r : records) {
        if (!r.value || !isStorableName(r)) {
            continue;
        }
        const bool written = file.writeString(r.section, r.key, *r.value);
        fuzzCheck(written != hasLineEnd(*r.value), "a value is written unless it holds a line end");
        if (written) {
            expected[nameOf(r)] = *r.value;
        }
    }

    const IniFile saved = IniFile::fromText("", file.text());
    for (const auto& r : records) {
        const auto& value = expected.at(nameOf(r));
        fuzzCheck(file.readString(r.section, r.key) == value,
                  "a key reads what was last written to it, or what it held before");
        fuzzCheck(saved.readString(r.section, r.key) == value,
                  "the saved text reads as the lines it was saved from");
    }
    return 0;
}
