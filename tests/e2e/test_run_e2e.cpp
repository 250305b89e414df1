// "Run" items through the whole program: tasklane -execute on a script, headless.
#include "support/launchsupport.h"

#include <gtest/gtest.h>

using namespace launchtest;

namespace {

struct RunItem {
    std::string filename, workingDir, parameter, priority, wait;
};

std::string scriptText(const std::vector<RunItem>& items) {
    std::string text = "Tasklane 3.0\r\n";
    for (const auto& item : items) {
        for (const auto& line : {item.filename, item.workingDir, item.parameter, std::string("0"),
                                 std::string(), std::string(), item.wait, item.priority}) {
            text += line + "\r\n";
        }
    }
    return text;
}

CommandResult executeHeadless(const TempDir& dir, const std::string& script) {
    return runCommand({TASKLANE_BINARY, "-execute", script},
                      {{"TASKLANE_PROBE_OUT", dir / "probe.out"},
                       {"XDG_CONFIG_HOME", dir / "config"},
                       {"TASKLANE_PROBE_EXIT", "7"}},
                      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
}

TEST(RunItemEndToEnd, StartsTheProgramAndReportsAMissingOne) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    const std::string missing = dir / "no-such-program";
    writeWhole(dir / "batch.tln",
               scriptText({{ProbeProgram, dir / "work", "'a b' $(id) ;", "High", "X"},
                           {missing, "", "", "Normal", ""}}));

    const auto run = executeHeadless(dir, dir / "batch.tln");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Running " + ProbeProgram + "...\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Running " + missing + "...\nRun Error!\n"), std::string::npos)
        << run.output;
    // Only the missing program failed.
    EXPECT_EQ(run.output.find("Run Error!"), run.output.rfind("Run Error!")) << run.output;

    const auto probe = readProbeRecord(dir / "probe.out");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->args, (std::vector<std::string>{ProbeProgram, "a b", "$(id)", ";"}));
    EXPECT_EQ(std::filesystem::path(probe->cwd), std::filesystem::canonical(dir / "work"));
}

TEST(RunItemEndToEnd, BadWorkingFolderIsARunError) {
    TempDir dir;
    writeWhole(dir / "batch.tln",
               scriptText({{ProbeProgram, dir / "missing folder", "", "Normal", "X"}}));
    const auto run = executeHeadless(dir, dir / "batch.tln");
    EXPECT_NE(run.output.find("Running " + ProbeProgram + "...\nRun Error!\n"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "probe.out"));
}

} // namespace
