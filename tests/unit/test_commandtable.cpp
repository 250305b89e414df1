/*
 * Checks the command table: the status line shown as an item starts, for each command kind, and
 * finding a command by its word or by its place in the table.
 */
#include "script/commandtable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StatusCase {
    const char* name;
    CommandKind kind;
    std::string target, parameter;
    std::string status;
};

class StartStatus : public ::testing::TestWithParam<StatusCase> {};

// Copy and Rename name the parameter as the destination; Run does not show its "-x", and the other
// kinds take no parameter.
TEST_P(StartStatus, NamesTheTargetAsTheItemStarts) {
    const StatusCase& c = GetParam();
    EXPECT_EQ(startStatus(c.kind, c.target, c.parameter), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartStatus,
    ::testing::Values(
        StatusCase{"run", CommandKind::Run, "/bin/true", "-x", "Running /bin/true..."},
        StatusCase{"copy", CommandKind::Copy, "/a/*.txt", "/b", "Copying /a/*.txt to /b..."},
        StatusCase{"rename", CommandKind::Rename, "/a", "/b", "Renaming /a to /b..."},
        StatusCase{"makeDir", CommandKind::MakeDir, "/m", "", "Creating Directory /m..."},
        StatusCase{"delete", CommandKind::Delete, "/d/*", "", "Deleting file(s) /d/*..."},
        StatusCase{"delTree", CommandKind::DelTree, "/t", "", "Deleting directory /t..."},
        StatusCase{"end", CommandKind::EndProcess, "xterm", "", "Ending Process xterm..."},
        StatusCase{"kill", CommandKind::KillProcess, "xterm", "", "Killing Process xterm..."},
        StatusCase{"clipboard", CommandKind::TextToClipboard, "hi", "",
                   "Copying text \"hi\" to Clipboard..."},
        // Text that looks like a placeholder is shown as typed, never replaced in turn.
        StatusCase{"placeholderLookalikes", CommandKind::Rename, "%p 100%", "%t",
                   "Renaming %p 100% to %t..."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CommandTable, FindsACommandByItsExactWordOrItsPlace) {
    // The word must match exactly, spaces and case included; "kill process" in lower case finds
    // nothing.
    EXPECT_EQ(commandFromWord("Kill Process"), CommandKind::KillProcess);
    EXPECT_EQ(commandFromWord("kill process"), std::nullopt);
    ASSERT_NE(commandAt(5), nullptr);
    EXPECT_EQ(commandAt(5)->word, "DelTree");
    // Places outside the table, here -1 and 9, give a null pointer rather than failing.
    EXPECT_EQ(commandAt(-1), nullptr);
    EXPECT_EQ(commandAt(9), nullptr);
}

} // namespace
