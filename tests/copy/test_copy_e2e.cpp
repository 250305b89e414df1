/*
 * Drives the built program end to end. The helper writes a three-item Copy batch to a script in a
 * temporary folder and runs it with -execute under a headless environment. The test then checks
 * the exit code, the exact lines on standard output and the files left behind. The batch holds a
 * single file whose target folder must be made, a mask, and a missing source, so one run shows a
 * success, mask filtering and the failure lines together.
 */
#include "common/textlines.h"
#include "copy/copytestsupport.h"
#include "script/scriptfile.h"
#include "support/batchitems.h"
#include "support/process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Runs a script with `tasklane -execute` and no display; its lines come on standard output.
ProcessResult executeHeadless(const TempDir& dir, const TBatch& batch) {
    const std::string script = dir / "copy.tln";
    EXPECT_EQ(writeScriptFile(script, batch), std::error_code());
    auto environment = headlessEnvironment();
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so any settings the program looks
    // for under them lie inside it.
    environment["HOME"] = dir.path();
    environment["XDG_CONFIG_HOME"] = dir / "config";
    return runToEnd({TASKLANE_BINARY, "-execute", script}, environment);
}

} // namespace

TEST(CopyExecuteMode, LinesOnStandardOutput) {
    TempDir dir;
    makeFolder(dir / "src");
    writeFile(dir / "src/one.txt", "1");
    writeFile(dir / "src/two.log", "2");
    makeFolder(dir / "dst");
    writeFile(dir / "failed.txt", "word in the name");

    const ProcessResult r = executeHeadless(
        dir,
        {makeItem({.command = "Copy",
                   .filename = dir / "failed.txt",
                   .parameter = dir / "out/copy.txt"}),
         makeItem({.command = "Copy", .filename = dir / "src/*.txt", .parameter = dir / "dst"}),
         makeItem(
             {.command = "Copy", .filename = dir / "missing", .parameter = dir / "dst/missing"})});

    // The exit code stays 0 even though the third item fails; that failure shows only in the
    // printed lines.
    EXPECT_EQ(r.exitCode, 0);
    const std::string m = dir / "missing";
    EXPECT_THAT(splitLines(r.out),
                ::testing::ElementsAreArray({
                    "Copying " + dir / "failed.txt" + " to " + dir / "out/copy.txt" + "...",
                    "Creating Directory " + dir / "out/" + "...",
                    dir / "failed.txt" + " ... copied.",
                    "Copying " + dir / "src/*.txt" + " to " + dir / "dst" + "...",
                    dir / "src/one.txt" + " ... copied.",
                    "Copying " + m + " to " + dir / "dst/missing" + "...",
                    m + " missing or corrupted or opened for exclusive use",
                    "failed to copy: " + m,
                    "Execution failed :" + m + " -> " + dir / "dst/missing",
                }))
        << r.err;
    EXPECT_EQ(readFile(dir / "out/copy.txt"), "word in the name");
    // Only one.txt matches *.txt, so two.log is not copied into dst.
    EXPECT_EQ(treeOf(dir / "dst"), std::vector<std::string>{"one.txt"});
    EXPECT_EQ(readFile(dir / "dst/one.txt"), "1");
}
