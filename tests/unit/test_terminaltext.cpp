// Names shown on a terminal: control characters become escapes that cannot move the cursor or
// fake a line, and a path stays readable on each system.
#include "common/terminaltext.h"
#include "support/onsystem.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string onLinux, onWindows;
};

class TerminalText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TerminalText, EscapesWhatATerminalWouldObey) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapeControls(c.text), onSystem(c.onLinux, c.onWindows));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalText,
    ::testing::Values(EscapeCase{"PlainName", "/tmp/caf\xC3\xA9", "/tmp/caf\xC3\xA9",
                                 "/tmp/caf\xC3\xA9"},
                      // A Windows path keeps its single separators; on Linux a backslash is part of
                      // a name and is doubled, so that it cannot be taken for an escape.
                      EscapeCase{"Backslashes", "C:\\jobs\\new.tln", "C:\\\\jobs\\\\new.tln",
                                 "C:\\jobs\\new.tln"},
                      EscapeCase{"LineEnds", "a\nb\rc", "a\\nb\\rc", "a\\nb\\rc"},
                      EscapeCase{"EscapeAndDelete", "x\x1B]0;t\x07\x7F", "x\\033]0;t\\a\\177",
                                 "x\\033]0;t\\a\\177"},
                      EscapeCase{"C1AsUtf8",
                                 "a\xC2\x9B"
                                 "b",
                                 "a\\302\\233b", "a\\302\\233b"},
                      EscapeCase{"NotUtf8", "a\xE9", "a\xE9", "a\xE9"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
