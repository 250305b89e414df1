/*
 * Table-driven test of SplitArguments: each row gives a text and the words it must split into, and
 * one parameterised test compares them. The rows pin down shell-like rules: blanks separate words,
 * single quotes keep everything literal, double quotes honour only a few backslash escapes, quotes
 * join with the text next to them, and nothing such as $, `, ~, globs, operators or # is expanded
 * or treated specially.
 */
#include "run/argumentsplitter.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> words;
};
// Shows only the case name in failure messages, in place of gtest's byte dump of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class ArgumentSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(ArgumentSplitting, GivesTheWordsAShellWouldWithoutExpanding) {
    EXPECT_EQ(SplitArguments(GetParam().text), GetParam().words);
}

// The last argument names each instance after its row. Unquoted, a backslash takes the next
// character literally, so "C:\x" comes out as "C:x" and a Windows path needs single quotes; a
// backslash at the very end is kept, and a backslash before a line break removes both.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentSplitting,
    testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"OnlyBlanks", " \t\r\n ", {}},
        SplitCase{"BlanksSeparate", "  a b\t\tc\r\nd ", {"a", "b", "c", "d"}},
        SplitCase{"SingleQuotesGroup", "'a  b' c", {"a  b", "c"}},
        SplitCase{"DoubleQuotesGroup", "\"a  b\" c", {"a  b", "c"}},
        SplitCase{"QuotesJoinWithNeighbours", "x'a b'y\"c d\"z", {"xa byc dz"}},
        SplitCase{"EmptyQuotesAreAWord", "a '' \"\" b", {"a", "", "", "b"}},
        SplitCase{"BackslashEscapesBlank", "a\\ b c", {"a b", "c"}},
        SplitCase{"BackslashEscapesQuote", "\\'a \\\"b", {"'a", "\"b"}},
        SplitCase{"BackslashLiteralInSingleQuotes", "'a\\b\\'", {"a\\b\\"}},
        SplitCase{"DoubleQuoteEscapes", "\"q\\\"x\\\\y\\$z\\`w\"", {"q\"x\\y$z`w"}},
        SplitCase{"OtherBackslashKeptInDoubleQuotes", "\"a\\nb\\ c\"", {"a\\nb\\ c"}},
        SplitCase{"SingleQuoteInsideDouble", "\"it's\"", {"it's"}},
        SplitCase{"DoubleQuoteInsideSingle", "'say \"hi\"'", {"say \"hi\""}},
        SplitCase{"TrailingBackslashStays", "end\\", {"end\\"}},
        SplitCase{"BackslashLineBreakJoins", "line\\\ncontinued", {"linecontinued"}},
        SplitCase{"LineBreakInsideQuotesKept", "\"two\nlines\"", {"two\nlines"}},
        SplitCase{"UnclosedQuoteRunsToEnd", "a 'b c", {"a", "b c"}},
        SplitCase{"CommandSeparatorIsAWord", "; rm -rf ~", {";", "rm", "-rf", "~"}},
        SplitCase{"NothingExpanded",
                  "$(id) `id` $HOME ${X} ~root *.txt ?",
                  {"$(id)", "`id`", "$HOME", "${X}", "~root", "*.txt", "?"}},
        SplitCase{"OperatorsStayInsideWords", "a|b&&c>d<e;f", {"a|b&&c>d<e;f"}},
        SplitCase{"CommentSignIsPlain", "a #b", {"a", "#b"}},
        SplitCase{"Utf8Bytes", "\xc3\xbc '\xc3\xa9 \xc3\xb6'", {"\xc3\xbc", "\xc3\xa9 \xc3\xb6"}},
        SplitCase{"WindowsStylePathNeedsQuotes",
                  "'C:\\Tools\\a b.txt' C:\\x",
                  {"C:\\Tools\\a b.txt", "C:x"}}),
    [](const testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

} // namespace
