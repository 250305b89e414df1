// "Run" items through the whole program: tasklane -execute on a script, headless.
#include "support/batchitems.h"
#include "support/launchsupport.h"
#include "support/process.h"

#include <gtest/gtest.h>

using namespace launchtest;

namespace {

ProcessResult executeHeadless(const TempDir& dir, const std::string& script) {
    Environment env = headlessEnvironment();
    env["TASKLANE_PROBE_OUT"] = dir / "probe.out";
    env["XDG_CONFIG_HOME"] = dir / "config";
    env["TASKLANE_PROBE_EXIT"] = "7";
    return runToEnd({TASKLANE_BINARY, "-execute", script}, env);
}

TEST(RunItemEndToEnd, StartsTheProgramAndReportsAMissingOne) {
    TempDir dir;
    std::filesystem::create_directory(dir / "work");
    const std::string missing = dir / "no-such-program";
    writeWhole(dir / "batch.tln", scriptTextOf({{.filename = ProbeProgram,
                                                 .parameter = "'a b' $(id) ;",
                                                 .workingDir = dir / "work",
                                                 .priority = "High",
                                                 .wait = true},
                                                {.filename = missing}}));

    const auto run = executeHeadless(dir, dir / "batch.tln");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Running " + ProbeProgram + "...\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Running " + missing + "...\nRun Error!\n"), std::string::npos)
        << run.out;
    // Only the missing program failed.
    EXPECT_EQ(run.out.find("Run Error!"), run.out.rfind("Run Error!")) << run.out;

    const auto probe = readProbeRecord(dir / "probe.out");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->args, (std::vector<std::string>{ProbeProgram, "a b", "$(id)", ";"}));
    EXPECT_EQ(std::filesystem::path(probe->cwd), std::filesystem::canonical(dir / "work"));
}

TEST(RunItemEndToEnd, BadWorkingFolderIsARunError) {
    TempDir dir;
    writeWhole(dir / "batch.tln", scriptTextOf({{.filename = ProbeProgram,
                                                 .workingDir = dir / "missing folder",
                                                 .wait = true}}));
    const auto run = executeHeadless(dir, dir / "batch.tln");
    EXPECT_NE(run.out.find("Running " + ProbeProgram + "...\nRun Error!\n"), std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "probe.out"));
}

} // namespace
