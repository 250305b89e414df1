// The one wildcard rule: the matcher itself, the "Delete" rules over it, the search for a name a
// "Delete" list leaves out, and "Copy", "Delete" and their preview on one real folder.
#include "run/filemask.h"
#include "run/preview.h"
#include "run/runner.h"
#include "support/batchitems.h"
#include "support/recordingsinks.h"
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return sorted(names);
}

} // namespace

// ---- the rule ----------------------------------------------------------------------------

struct WildcardCase {
    std::string name, mask;
    bool matches;
};
// A name or mask in the test's name: printable ASCII as it is, any other byte as \xNN.
static std::string shown(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += {'\\', 'x', hex[c >> 4], hex[c & 15]};
        }
    }
    return out + "\"";
}

// The case in the test's name as text, not as the bytes of the structure.
void PrintTo(const WildcardCase& c, std::ostream* os) {
    *os << shown(c.name) << " ~ " << shown(c.mask);
}
class Wildcard : public testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcard, CountsCharactersNotBytes) {
    EXPECT_EQ(WildcardMatch(GetParam().name, GetParam().mask), GetParam().matches)
        << GetParam().name << " against " << GetParam().mask;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Wildcard,
    testing::Values(
        WildcardCase{"cafe.txt", "caf?.txt", true},
        WildcardCase{"caf\xC3\xA9.txt", "caf?.txt", true}, // é: two bytes, one character
        WildcardCase{"caf\xC3\xA9.txt", "caf??.txt", false},
        WildcardCase{"caf.txt", "caf?.txt", false},
        WildcardCase{"caf\xC3\xA9s.txt", "caf?.txt", false},
        WildcardCase{"\xF0\x9F\x98\x80", "?", true}, // four bytes, one character
        WildcardCase{"\xC3\xA9t\xC3\xA9", "?t?", true},
        WildcardCase{"\xC3\xA9t\xC3\xA9", "*t?", true},
        WildcardCase{"\xC3\xA9t\xC3\xA9", "*\xC3\xA9", true},
        // A byte that starts no valid sequence is one character of its own.
        WildcardCase{"caf\xE9.txt", "caf?.txt", true}, // Latin-1 é
        WildcardCase{"caf\xE9.txt", "caf??.txt", false},
        WildcardCase{"\x80\x80", "??", true}, // stray continuation bytes
        WildcardCase{"\x80\x80", "?", false}, WildcardCase{"\xC0\xAF", "??", true}, // over-long "/"
        WildcardCase{"\xC0\xAF", "?", false},
        WildcardCase{"\xED\xA0\x80", "???", true},      // a surrogate
        WildcardCase{"\xF4\x90\x80\x80", "????", true}, // past U+10FFFF
        WildcardCase{"\xE2\x82", "??", true},           // a cut sequence
        WildcardCase{"\xE2\x82x", "???", true},
        // A lone lead byte in the mask is not the first half of a name's character.
        WildcardCase{"caf\xC3\xA9", "caf\xC3?", false},
        WildcardCase{"caf\xC3\xA9", "caf\xC3\xA9", true},
        // Letter case counts; "*" and "?" in a name are plain characters.
        WildcardCase{"README", "readme", false}, WildcardCase{"*report.txt", "*.txt", true},
        WildcardCase{"*", "*a", false}, WildcardCase{"", "*", true}, WildcardCase{"", "?", false},
        WildcardCase{"abcabd", "*ab?", true}, WildcardCase{"abcabd", "a*c", false}));

struct MaskCase {
    std::string name, masks;
    bool matches;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << shown(c.name) << " ~ " << shown(c.masks);
}
class Mask : public testing::TestWithParam<MaskCase> {};

TEST_P(Mask, MatchesLikeTheUserExpects) {
    EXPECT_EQ(MatchesMaskList(GetParam().name, GetParam().masks), GetParam().matches)
        << GetParam().name << " against " << GetParam().masks;
}

INSTANTIATE_TEST_SUITE_P(
    Names, Mask,
    testing::Values(MaskCase{"a.tmp", "*.tmp", true}, MaskCase{"A.TMP", "*.tmp", true},
                    MaskCase{"a.tmp.bak", "*.tmp", false}, MaskCase{"x.bak", "*.tmp;*.bak", true},
                    MaskCase{"x.log", "*.tmp;;*.bak", false}, MaskCase{"readme", "*.", true},
                    MaskCase{"readme.txt", "*.", false}, MaskCase{"abc.d", "a?c.?", true},
                    MaskCase{"ac.d", "a?c.?", false}, MaskCase{"anything", "", true},
                    MaskCase{"no-dot", "*.*", true}, MaskCase{".hidden", "*", true},
                    MaskCase{"read", "read*", true},
                    // a name without a dot is compared as if it ended in one
                    MaskCase{"README", "README", false}, MaskCase{"README", "readme.", true},
                    MaskCase{"caf\xC3\xA9.txt", "CAF\xC3\xA9.*", true},
                    MaskCase{"caf\xC3\xA9.txt", "CAF\xC3\x89.*", false},
                    MaskCase{"caf\xC3\xA9.txt", "CAF?.TXT", true},
                    MaskCase{"caf\xE9", "caf?.", true}, // Latin-1 é, then the added dot
                    // found by fuzzing: a star of the mask met a "*" of the name
                    MaskCase{"*a*a*a*a*a*a*creport.TXT", "*.txt", true},
                    MaskCase{"*report.txt", "*.txt", true}, MaskCase{"**.x", "*?.x", true},
                    MaskCase{"*", "*a", false}));

// ---- the lists that match every name ----------------------------------------------------

struct GapCase {
    std::string masks;
    std::optional<std::string> missed; // the shortest name left out; none: every name matches
};
void PrintTo(const GapCase& c, std::ostream* os) {
    *os << shown(c.masks);
}
class MaskListGapOf : public testing::TestWithParam<GapCase> {};

TEST_P(MaskListGapOf, IsFoundFromTheMasksThemselves) {
    const MaskListGap gap = FindNameNoMaskMatches(GetParam().masks);
    EXPECT_TRUE(gap.decided);
    EXPECT_EQ(gap.name, GetParam().missed) << GetParam().masks;
    EXPECT_EQ(MaskListMatchesEverything(GetParam().masks), !GetParam().missed.has_value());
    if (gap.name) {
        EXPECT_FALSE(MatchesMaskList(*gap.name, GetParam().masks));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MaskListGapOf,
    testing::Values(GapCase{"", std::nullopt}, GapCase{";", std::nullopt},
                    GapCase{"*", std::nullopt}, GapCase{"*.*", std::nullopt},
                    GapCase{"**", std::nullopt}, GapCase{"*.**", std::nullopt},
                    GapCase{"*.txt;*", std::nullopt},
                    // Every name has a character, and a one-character name gets its dot: two.
                    GapCase{"?*", std::nullopt}, GapCase{"??*", std::nullopt},
                    GapCase{"*?*?*", std::nullopt}, GapCase{"???*", ".0"},
                    // Together, not alone: names without extension, and names with one.
                    GapCase{"*.;*.?*", std::nullopt}, GapCase{"*.?*", "0."}, GapCase{"*.", ".0"},
                    // Only "." would be left out, and no entry has that name.
                    GapCase{"?*.*;*.?*", std::nullopt}, GapCase{"?*.*", ".0"},
                    GapCase{"*.txt", ".0"}, GapCase{"*.*.*", ".0"},
                    // Names of every shape tried as samples would all match this one.
                    GapCase{"a*;b*;c*;f*;g*;j*;.*", "0."},
                    // Letters other than the masks' own; "0" is one of the masks' here.
                    GapCase{"?*.*;*.?*;0*", std::nullopt}, GapCase{"*.?*;0*", "1."}));

// Twenty masks that each count two of their own letter make millions of states to follow.
TEST(MaskListGapOf, AListTooIntricateToDecideCountsAsMatchingEverything) {
    std::string masks = "*.;*.?*";
    for (char32_t letter = 0x100; letter < 0x100 + 20; ++letter) {
        const std::string character{static_cast<char>(0xC0 | (letter >> 6)),
                                    static_cast<char>(0x80 | (letter & 0x3F))};
        masks += ";*" + character + "*" + character + "*";
    }
    const MaskListGap gap = FindNameNoMaskMatches(masks);
    EXPECT_FALSE(gap.decided);
    EXPECT_FALSE(gap.name.has_value());
    EXPECT_TRUE(MaskListMatchesEverything(masks));
}

// ---- Copy, Delete and their preview on one folder -----------------------------------------

struct FolderCase {
    const char* name;
    std::string mask;
    std::vector<std::string> copied;  // by "Copy" (letter case counts), sorted
    std::vector<std::string> deleted; // by "Delete" (letter case ignored), sorted
};

const std::vector<std::string> fixtureNames =
    sorted({"CAFE.TXT", "caf.txt", "caf\xC3\xA9.txt", "caf\xC3\xA9s.txt", "caf\xE9.txt", "cafe.txt",
            "notes"});

const FolderCase folderCases[] = {
    {"OneCharacter",
     "caf?.txt",
     {"caf\xC3\xA9.txt", "caf\xE9.txt", "cafe.txt"},
     {"CAFE.TXT", "caf\xC3\xA9.txt", "caf\xE9.txt", "cafe.txt"}},
    {"OneCharacterAnyExtension",
     "caf?.*",
     {"caf\xC3\xA9.txt", "caf\xE9.txt", "cafe.txt"},
     {"CAFE.TXT", "caf\xC3\xA9.txt", "caf\xE9.txt", "cafe.txt"}},
    {"TwoCharacters", "caf??.txt", {"caf\xC3\xA9s.txt"}, {"caf\xC3\xA9s.txt"}},
    {"Accented",
     "caf\xC3\xA9*",
     {"caf\xC3\xA9.txt", "caf\xC3\xA9s.txt"},
     {"caf\xC3\xA9.txt", "caf\xC3\xA9s.txt"}},
    {"NoExtension", "*.", {}, {"notes"}},
};

class MaskOnFolder : public SinkFixture, public testing::TestWithParam<FolderCase> {
  protected:
    MaskOnFolder() {
        fs::create_directory(dir / "src");
        fs::create_directory(dir / "dst");
        for (const auto& name : fixtureNames) {
            writeFile(dir / "src/" + name, name);
        }
    }
    std::vector<std::string> previewed(const std::string& command, const std::string& target) {
        const auto previews = PreviewBatch(makeBatch({{.command = command,
                                                       .filename = dir / "src/" + GetParam().mask,
                                                       .parameter = target}}),
                                           {});
        return previews.empty() ? std::vector<std::string>{} : previews.front().lines;
    }
    TempDir dir;
};

TEST_P(MaskOnFolder, CopyDeleteAndPreviewTakeTheSameNames) {
    const std::string src = dir / "src/";
    const std::string dst = dir / "dst/";
    std::vector<std::string> copyLines, deleteLines;
    for (const auto& name : sorted(GetParam().copied)) {
        copyLines.push_back(src + name + " -> " + dst + name);
    }
    for (const auto& name : sorted(GetParam().deleted)) {
        deleteLines.push_back(src + name);
    }
    EXPECT_EQ(sorted(previewed("Copy", dst)), copyLines);
    EXPECT_EQ(sorted(previewed("Delete", "")), deleteLines);

    EXPECT_TRUE(ExecuteItem("Copy", src + GetParam().mask, "", dst, "Normal", false, false, false));
    EXPECT_EQ(namesIn(dst), sorted(GetParam().copied));

    EXPECT_EQ(ExecuteItem("Delete", src + GetParam().mask, "", "", "Normal", false, false, false),
              !GetParam().deleted.empty());
    const auto deleted = sorted(GetParam().deleted);
    std::vector<std::string> kept;
    std::set_difference(fixtureNames.begin(), fixtureNames.end(), deleted.begin(), deleted.end(),
                        std::back_inserter(kept));
    EXPECT_EQ(namesIn(src), kept);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskOnFolder, testing::ValuesIn(folderCases),
                         [](const auto& p) { return std::string(p.param.name); });
