// "Run" items through the whole program: tasklane -execute on a script, headless.
#include "support/batchitems.h"
#include "support/launchsupport.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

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

// A started program begins as if started from a shell: nothing blocked, a broken pipe ending it
// as usual (Tasklane itself ignores it), and what the caller of Tasklane had ignored still
// ignored. Both ways of making the child are used: the kernel resetting the handlers, and the
// child doing it where clone3() is refused, as in container sandboxes.
struct SignalStartCase {
    const char* name;
    bool clone3Refused;
};

class SignalsOfAStartedProgram : public testing::TestWithParam<SignalStartCase> {};

// The bits of a "Sig...:" line of /proc/<pid>/status (bit 0 is signal 1).
std::uint64_t signalBits(const std::string& lines, const std::string& key) {
    const auto at = lines.find(key + ":\t");
    EXPECT_NE(at, std::string::npos) << lines;
    return at == std::string::npos ? ~0ULL
                                   : std::stoull(lines.substr(at + key.size() + 2), nullptr, 16);
}

TEST_P(SignalsOfAStartedProgram, AreThoseOfAFreshStart) {
    TempDir dir;
    writeWhole(dir / "batch.tln", scriptTextOf({{.filename = ProbeProgram, .wait = true}}));
    Environment env = headlessEnvironment();
    env["XDG_CONFIG_HOME"] = dir / "config";
    env["TASKLANE_PROBE_SIGNALS"] = dir / "signals";
    std::vector<std::string> command = {TASKLANE_BINARY, "-execute", dir / "batch.tln"};
    if (GetParam().clone3Refused) {
        command.insert(command.begin(), HelpersDir + "/tl_noclone3");
    }
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR2, &ignore, &previous);
    const auto run = runToEnd(command, env);
    ::sigaction(SIGUSR2, &previous, nullptr);

    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string lines = readFile(dir / "signals");
    EXPECT_EQ(signalBits(lines, "SigBlk"), 0u) << lines;
    constexpr std::uint64_t usr2 = 1ULL << (SIGUSR2 - 1);
    constexpr std::uint64_t pipe = 1ULL << (SIGPIPE - 1);
    EXPECT_EQ(signalBits(lines, "SigIgn") & (usr2 | pipe), usr2) << lines;
}

INSTANTIATE_TEST_SUITE_P(Starts, SignalsOfAStartedProgram,
                         testing::Values(SignalStartCase{"KernelResetsTheHandlers", false},
                                         SignalStartCase{"Clone3Refused", true}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
