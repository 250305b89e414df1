/*
 * Checks how text is split into lines and how line ends are turned into blanks, where a CR LF
 * pair, a lone CR and a lone LF each count as exactly one line end.
 */
#include "common/textlines.h"

#include <gtest/gtest.h>

TEST(SplitLines, EveryLineEndCounts) {
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A line end at the very end of the text adds no empty line after it, so "b\r\n" gives only
    // "b".
    EXPECT_EQ(splitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string>{""}));
    // LF followed by CR is not a pair, because only CR then LF counts as one, so this text holds
    // two line ends and gives two empty lines.
    EXPECT_EQ(splitLines("\n\r"), (std::vector<std::string>{"", ""}));
}

struct BlankedCase {
    std::string text;
    std::string blanked;
};
class BlankLineEnds : public testing::TestWithParam<BlankedCase> {};

// Each line end, CR LF counted as one, becomes one blank; nothing else changes.
TEST_P(BlankLineEnds, TurnEachLineEndIntoOneBlank) {
    EXPECT_EQ(blankLineEnds(GetParam().text), GetParam().blanked);
    EXPECT_FALSE(hasLineEnd(blankLineEnds(GetParam().text)));
    // Blanking changes only line ends, so the text differs from its blanked form exactly when it
    // had at least one line end.
    EXPECT_EQ(hasLineEnd(GetParam().text), GetParam().text != GetParam().blanked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankLineEnds,
    testing::Values(BlankedCase{"PASTE1\nPASTE2\r\nPASTE3", "PASTE1 PASTE2 PASTE3"},
                    BlankedCase{"a\r\rb\n\r", "a  b  "}, BlankedCase{"line\r\n", "line "},
                    BlankedCase{"\r\n", " "}, BlankedCase{"", ""},
                    BlankedCase{"no\tline end\x01", "no\tline end\x01"}));
