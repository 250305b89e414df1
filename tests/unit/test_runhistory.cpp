// The run history file: its records, the lists made from it, appends from several processes at
// once, the bound, and a file system that is full.
#include "run/runhistory.h"
#include "support/tempdir.h"
#include "support/throwawayroot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

HistoryRecord failedRun() {
    HistoryRecord record;
    record.started = "2026-12-17 08:30:00";
    record.ended = "2026-12-17 08:30:04";
    record.how = "-execute";
    record.script = "/home/ann/backup.tln";
    record.arguments = {"-execute", "/home/ann/backup.tln", "weekly"};
    record.items = 7;
    record.lines = {"Copying /home/ann/docs/* to /media/usb/...", "Copy error!",
                    "a name with\nan LF, a \\ and a\rCR"};
    record.failedRows = {3, 5};
    record.outcome = RunOutcome::ItemFailed;
    return record;
}

HistoryRecord plainRun(const std::string& started, RunOutcome outcome, const std::string& script) {
    HistoryRecord record;
    record.started = started;
    record.ended = started;
    record.how = "open";
    record.script = script;
    record.items = 1;
    record.outcome = outcome;
    return record;
}

std::vector<HistoryRecord> readBack(const std::string& folder) {
    return ParseHistory(readFile(folder + "/history"));
}

} // namespace

// Every field, with the characters that would break a line escaped, and read back unchanged.
TEST(RunHistory, RecordIsStoredLineByLineAndReadBack) {
    const HistoryRecord record = failedRun();
    const std::string text = FormatHistoryRecord(record);
    EXPECT_EQ(text, "run\n"
                    "started 2026-12-17 08:30:00\n"
                    "ended 2026-12-17 08:30:04\n"
                    "how -execute\n"
                    "script /home/ann/backup.tln\n"
                    "argument -execute\n"
                    "argument /home/ann/backup.tln\n"
                    "argument weekly\n"
                    "items 7\n"
                    "line Copying /home/ann/docs/* to /media/usb/...\n"
                    "line Copy error!\n"
                    "line a name with\\nan LF, a \\\\ and a\\rCR\n"
                    "failed 3\n"
                    "failed 5\n"
                    "outcome failed\n"
                    ".\n");
    const auto records = ParseHistory(text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].script, record.script);
    EXPECT_EQ(records[0].arguments, record.arguments);
    EXPECT_EQ(records[0].lines, record.lines);
    EXPECT_EQ(records[0].failedRows, record.failedRows);
    EXPECT_EQ(records[0].items, 7u);
    EXPECT_EQ(records[0].outcome, RunOutcome::ItemFailed);
    EXPECT_EQ(records[0].how, "-execute");
}

// What a crash, a full disk or a hand edit can leave: only whole, sound records count.
TEST(RunHistory, TornAndDamagedRecordsArePassedOver) {
    const std::string whole =
        FormatHistoryRecord(plainRun("2026-12-01 10:00:00", RunOutcome::Succeeded, "/a.tln"));
    const std::string text = "stray line\n" + whole +
                             "run\nstarted 2026-12-02 10:00:00\nitems many\noutcome done\n.\n" +
                             "run\nstarted 2026-12-03 10:00:00\nnew-key kept for later\n"
                             "outcome stopped\n.\n" +
                             "run\nstarted 2026-12-04 10:00:00\noutcome do";
    const auto records = ParseHistory(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].started, "2026-12-01 10:00:00");
    EXPECT_EQ(records[1].started, "2026-12-03 10:00:00");
    EXPECT_EQ(records[1].outcome, RunOutcome::Stopped);

    // The index for a long list leaves the lines out, and each run's part, read whole, is that
    // run, with the damaged records between them passed over alike.
    const std::string withLines = text + "\n" + FormatHistoryRecord(failedRun());
    const HistoryIndex index = IndexHistory(withLines);
    ASSERT_EQ(index.records.size(), 3u);
    ASSERT_EQ(index.parts.size(), 3u);
    EXPECT_EQ(index.parts[0], whole);
    EXPECT_EQ(index.parts[2], FormatHistoryRecord(failedRun()));
    EXPECT_TRUE(index.records[2].lines.empty());
    EXPECT_EQ(index.records[2].failedRows, failedRun().failedRows);
    EXPECT_EQ(ParseHistory(index.parts[2]).at(0).lines, failedRun().lines);
    EXPECT_EQ(ParseHistory(index.parts[1]).at(0).started, "2026-12-03 10:00:00");
}

TEST(RunHistory, ListAndOneRunAsPrinted) {
    std::vector<HistoryRecord> records = {
        plainRun("2026-12-15 07:00:00", RunOutcome::Succeeded, "/home/ann/a.tln"),
        plainRun("2026-12-16 07:00:00", RunOutcome::NotLoaded, "/home/ann/gone.tln"),
        plainRun("2026-12-16 09:00:00", RunOutcome::Stopped, ""), failedRun()};
    records[2].how = "editor";
    EXPECT_EQ(HistoryListText(records, 3),
              "   1  2026-12-17 08:30:00  2 of 7 items failed  /home/ann/backup.tln\n"
              "   2  2026-12-16 09:00:00  stopped  (batch not saved)\n"
              "   3  2026-12-16 07:00:00  could not load  /home/ann/gone.tln\n");
    EXPECT_EQ(HistoryListText(records, 10).size(), HistoryListText(records, 4).size());
    EXPECT_EQ(HistoryRunText(records, 1),
              "Run 1: /home/ann/backup.tln\n"
              "Started 2026-12-17 08:30:00 (-execute), ended 2026-12-17 08:30:04\n"
              "Arguments: -execute /home/ann/backup.tln weekly\n"
              "Copying /home/ann/docs/* to /media/usb/...\n"
              "Copy error!\n"
              "a name with\nan LF, a \\ and a\rCR\n"
              "Outcome: 2 of 7 items failed (rows 3, 5)\n");
    EXPECT_EQ(HistoryRunText(records, 4),
              "Run 4: /home/ann/a.tln\n"
              "Started 2026-12-15 07:00:00 (open), ended 2026-12-15 07:00:00\n"
              "Outcome: done\n");
    EXPECT_EQ(HistoryRunText(records, 5), "");
    EXPECT_EQ(HistoryRunText(records, 0), "");
}

// The folder is made (private to the user) with its parents; records follow one another.
TEST(RunHistory, AppendMakesThePrivateFolderAndAddsInOrder) {
    TempDir dir;
    const std::string folder = dir / "state/tasklane";
    ASSERT_EQ(AppendHistoryRecord(folder,
                                  plainRun("2026-12-01 10:00:00", RunOutcome::Succeeded, "/a.tln")),
              "");
    ASSERT_EQ(AppendHistoryRecord(folder, failedRun()), "");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    ASSERT_EQ(::stat((folder + "/history").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    const auto records = readBack(folder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].script, "/a.tln");
    EXPECT_EQ(records[1].script, "/home/ann/backup.tln");
}

// A record cut off in the middle of a line (the machine went down while it was written): the
// next run's record still arrives whole and on its own, not as the rest of the cut one.
TEST(RunHistory, RecordAfterOneCutMidLineArrivesWhole) {
    TempDir dir;
    const std::string folder = dir / "state/tasklane";
    ASSERT_EQ(AppendHistoryRecord(folder,
                                  plainRun("2026-12-01 10:00:00", RunOutcome::Succeeded, "/a.tln")),
              "");
    {
        std::ofstream history(folder + "/history", std::ios::app | std::ios::binary);
        history << "run\nstarted 2026-12-02 10:00:00\nscript /cut.tln\nline Copying fi";
    }
    ASSERT_EQ(AppendHistoryRecord(folder, failedRun()), "");
    const auto records = readBack(folder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].script, "/a.tln");
    EXPECT_EQ(records[1].script, "/home/ann/backup.tln");
    EXPECT_EQ(records[1].started, failedRun().started);
    EXPECT_EQ(records[1].lines, failedRun().lines);
}

// Runs that end at the same moment in several processes: every record arrives whole.
TEST(RunHistory, AppendsFromSeveralProcessesAtOnceAllArriveWhole) {
    TempDir dir;
    const std::string folder = dir / "state";
    constexpr int Writers = 4, RecordsEach = 150;
    std::vector<pid_t> writers;
    for (int w = 0; w < Writers; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            HistoryRecord record = failedRun();
            record.lines.assign(40, std::string(200, static_cast<char>('a' + w)));
            bool ok = true;
            for (int i = 0; i < RecordsEach; ++i) {
                record.script = "/writer" + std::to_string(w) + "/" + std::to_string(i);
                ok = AppendHistoryRecord(folder, record).empty() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto records = readBack(folder);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(Writers * RecordsEach));
    std::vector<int> next(Writers, 0);
    for (const HistoryRecord& record : records) {
        const int w = record.script[7] - '0';
        // Each writer's records in its own order, none mixed with another's lines.
        EXPECT_EQ(record.script, "/writer" + std::to_string(w) + "/" + std::to_string(next[w]++));
        EXPECT_EQ(record.lines, std::vector<std::string>(40, std::string(200, 'a' + w)));
    }
}

// Past the limit the oldest records go, whole, until the file is within the size it keeps.
TEST(RunHistory, OldestRecordsGoPastTheLimit) {
    TempDir dir;
    const std::string folder = dir / "state";
    HistoryRecord record = failedRun();
    record.lines.assign(50, std::string(190, 'x')); // about 10 KB a record
    const std::size_t recordSize = FormatHistoryRecord(record).size() + 8;
    std::string text;
    std::size_t count = 0;
    while (text.size() + recordSize <= HistoryLimitBytes) {
        record.script = "/run/" + std::to_string(count++);
        text += FormatHistoryRecord(record);
    }
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    writeFile(folder + "/history", text);
    record.script = "/run/last";
    ASSERT_EQ(AppendHistoryRecord(folder, record), "");

    const std::string after = readFile(folder + "/history");
    EXPECT_LE(after.size(), HistoryKeepBytes);
    EXPECT_GT(after.size(), HistoryKeepBytes - 2 * recordSize);
    const auto records = ParseHistory(after);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(after.substr(0, 4), "run\n");
    EXPECT_EQ(records.back().script, "/run/last");
    // The newest of the old ones stay, in order.
    EXPECT_EQ(records[records.size() - 2].script, "/run/" + std::to_string(count - 1));
    EXPECT_EQ(records.front().script, "/run/" + std::to_string(count - (records.size() - 1)));
}

// A full file system (a tmpfs of 1 MiB) refuses the record: the append says why, and the file
// keeps only whole records, so the next run's record is sound.
TEST(RunHistory, FullFileSystemLeavesTheFileWhole) {
    TempDir dir;
    const std::string mountPoint = dir / "small";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!throwawayroot::enterOwnMountNamespace() ||
            ::mount("tasklane-test", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(77);
        }
        const std::string folder = mountPoint + "/state";
        HistoryRecord record = failedRun();
        record.lines.assign(100, std::string(1000, 'y')); // about 100 KB a record
        int refused = 0;
        for (int i = 0; i < 20; ++i) {
            record.script = "/run/" + std::to_string(i);
            refused += AppendHistoryRecord(folder, record).empty() ? 0 : 1;
        }
        const std::string text = readFile(folder + "/history");
        const auto records = ParseHistory(text);
        const bool sound = !records.empty() && records.size() + refused == 20 &&
                           records.back().script == "/run/" + std::to_string(records.size() - 1);
        const bool endsWhole = text.size() >= 2 && text.substr(text.size() - 2) == ".\n";
        ::_exit(refused > 0 && sound && endsWhole ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount namespace here for a small tmpfs";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
