/*
 * End-to-end checks of the "Kill Process" and "End Process" script items. Each test starts copies
 * of a helper under unique names, writes a script with writeScript, runs the program and reads its
 * whole output before judging the helpers' exit status. The tl_waiter helper is given a record
 * file: an empty record shows no request to end reached it, while "SIGTERM\n" shows one did. The
 * last test runs a renamed copy of the program itself, so the items name the running process.
 */
#include "process/scriptrun.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace std::chrono_literals;

// "Kill Process" and "End Process" items of a script run headless.
TEST(ProcessItems, ANameInAnExistingFolderIsLookedUpByItsFileName) {
    TempDir dir;
    const std::string name = "TlItem" + uniqueLetters(8);
    const std::string path = copyHelper(dir, "tl_waiter", name);
    ChildProcess waiter(path, {(dir / "record")});
    ASSERT_EQ(waiter.readLine(10s), "ready");
    // The folder does not exist, so this End Process item must find nothing, even though a waiter
    // with the same file name is running.
    const std::string elsewhere = "/no/such/folder/" + name;
    writeScript((dir / "run.tln"), {{"End Process", elsewhere}, {"Kill Process", path}});

    auto tasklane = startTasklane((dir / "run.tln"), "");
    const auto output = tasklane->readAll(60s);
    ASSERT_TRUE(output.has_value());
    // Both status lines must appear in this order, with the failure line between them. This shows
    // that the failed End Process did not stop the batch before Kill Process ran.
    EXPECT_NE(output->find("Ending Process " + elsewhere +
                           "...\n"
                           "Process not found or access denied!\n"
                           "Killing Process " +
                           path + "...\n"),
              std::string::npos)
        << *output;
    const auto status = waiter.waitExit(20s);
    // Only a SIGKILL, which the helper cannot record, ends it here, so the record below stays
    // empty.
    EXPECT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_EQ(readFile((dir / "record")), ""); // not asked to end: the folder was unknown
}

TEST(ProcessItems, EndProcessWithoutDisplayAsksTheProgramToEnd) {
    TempDir dir;
    const std::string name = "TlItem" + uniqueLetters(8);
    ChildProcess waiter(copyHelper(dir, "tl_waiter", name), {(dir / "record")});
    ASSERT_EQ(waiter.readLine(10s), "ready");
    // Only the file name is given, with no folder, so the match rests on the file-name part alone.
    writeScript((dir / "run.tln"), {{"End Process", name}});
    auto tasklane = startTasklane((dir / "run.tln"), "");
    const auto output = tasklane->readAll(60s);
    ASSERT_TRUE(output.has_value());
    EXPECT_NE(output->find("Ending Process " + name + "...\n"), std::string::npos) << *output;
    EXPECT_EQ(output->find("Process not found"), std::string::npos) << *output;
    EXPECT_TRUE(waiter.waitExit(20s).has_value());
    // The helper received a SIGTERM, not the SIGKILL of Kill Process, and recorded it before
    // exiting.
    EXPECT_EQ(readFile((dir / "record")), "SIGTERM\n");
}

// A batch that names the running program itself goes on: its own process is never a match.
TEST(ProcessItems, TheRunningProgramNeverEndsItself) {
    TempDir dir;
    const std::string name = "TlSelf" + uniqueLetters(8);
    // The copy is started under this unique name, so both items name exactly the running program.
    const std::string program = copyHelper(dir, "tasklane", name);
    writeScript((dir / "run.tln"),
                {{"Kill Process", name}, {"End Process", name}, {"MakeDir", dir / "after"}});
    ChildProcess::Options options;
    options.mergeStderr = true;
    // Unsetting the display variables makes this a run with no display, whatever the test
    // environment has set.
    options.env["DISPLAY"] = std::nullopt;
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.env["QT_QPA_PLATFORM"] = std::nullopt;
    ChildProcess tasklane(program, {"-execute", dir / "run.tln"}, options);
    const auto output = tasklane.readAll(60s);
    ASSERT_TRUE(output.has_value());
    // Both items report failure because the program's own process is never a match. The batch
    // still goes on to MakeDir and exits with status 0.
    EXPECT_NE(output->find("Killing Process " + name +
                           "...\n"
                           "Process not found or access denied!\n"
                           "Ending Process " +
                           name +
                           "...\n"
                           "Process not found or access denied!\n"),
              std::string::npos)
        << *output;
    const auto status = tasklane.waitExit(20s);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "after"));
}
