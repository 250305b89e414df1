// Which run endings are told by a desktop notice, and the notice's words.
#include "run/failurenotice.h"

#include <gtest/gtest.h>

namespace {

// One ending: its outcome, the two witness flags (the case names read the first as a terminal, the
// second as windows) and whether a notice is expected.
struct DueCase {
    const char* name;
    RunOutcome outcome;
    RunWitnesses witnesses;
    bool due;
};

// Gives the test its case name instead of the structure's bytes.
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class Due : public ::testing::TestWithParam<DueCase> {};

// A failure is noticed unless a terminal saw it; a load failure shown in a box needs no notice,
// while a failure seen only by windows still gets one.
TEST_P(Due, OnlyFailuresNobodySaw) {
    EXPECT_EQ(FailureNoticeIsDue(GetParam().outcome, GetParam().witnesses), GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, Due,
    ::testing::Values(
        DueCase{"failedAlone", RunOutcome::ItemFailed, {false, false}, true},
        // The progress window closes as the run ends, so it leaves nothing to be read.
        DueCase{"failedWithWindows", RunOutcome::ItemFailed, {false, true}, true},
        DueCase{"failedOnTerminal", RunOutcome::ItemFailed, {true, false}, false},
        DueCase{"notLoadedAlone", RunOutcome::NotLoaded, {false, false}, true},
        DueCase{"notLoadedInABox", RunOutcome::NotLoaded, {false, true}, false},
        DueCase{"notLoadedOnTerminal", RunOutcome::NotLoaded, {true, false}, false},
        DueCase{"succeeded", RunOutcome::Succeeded, {false, false}, false},
        DueCase{"stopped", RunOutcome::Stopped, {false, false}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Fixed times and a script path holding "<" and "&", so the expected texts show those characters
// passed through unchanged.
FinishedRun finished(RunOutcome outcome, std::vector<std::size_t> failed,
                     std::vector<std::string> lines, bool kept) {
    FinishedRun run;
    run.record.started = "2026-12-17 08:30:00";
    run.record.ended = "2026-12-17 08:30:04";
    run.record.how = "open";
    run.record.script = "/home/ann/<b>&backup.tln";
    run.record.items = 7;
    run.record.failedRows = std::move(failed);
    run.record.lines = std::move(lines);
    run.record.outcome = outcome;
    run.kept = kept;
    return run;
}

TEST(NoticeText, SaysWhatFailedWhereAndFindsTheRunAgain) {
    // Rows 3 and 5 of 7 failed: the summary counts "2 of 7" and names the file only, and the body
    // lists the rows, then the full path.
    const FinishedRun rows = finished(RunOutcome::ItemFailed, {3, 5}, {"Copy error!"}, true);
    const FailureNotice notice = FailureNoticeOf(rows);
    EXPECT_EQ(notice.summary, "Tasklane: 2 of 7 items failed in <b>&backup.tln");
    EXPECT_EQ(notice.body, "Failed: rows 3, 5\n/home/ann/<b>&backup.tln");
    // The notice finds its run again by the record; ending one second later makes it another run.
    EXPECT_TRUE(IsNoticedRun(notice, rows.record));
    HistoryRecord later = rows.record;
    later.ended = "2026-12-17 08:30:05";
    EXPECT_FALSE(IsNoticedRun(notice, later));

    // An error that ended the run, with no row to name: its last status line.
    const FailureNotice ended = FailureNoticeOf(finished(
        RunOutcome::ItemFailed, {}, {"Copying...", "the run ended on an unexpected error"}, true));
    // With no failed rows the summary says the run failed, and the body takes the last status
    // line, not the first.
    EXPECT_EQ(ended.summary, "Tasklane: the run of <b>&backup.tln failed");
    EXPECT_EQ(ended.body, "the run ended on an unexpected error\n/home/ann/<b>&backup.tln");

    const FailureNotice notLoaded =
        FailureNoticeOf(finished(RunOutcome::NotLoaded, {}, {"Batchfile not found!"}, true));
    EXPECT_EQ(notLoaded.summary, "Tasklane: <b>&backup.tln could not be loaded");
    EXPECT_EQ(notLoaded.body, "Batchfile not found!\n/home/ann/<b>&backup.tln");

    // A run that is not in the history has no run to open.
    const FinishedRun notKept = finished(RunOutcome::ItemFailed, {1}, {}, false);
    // A run not kept has no start time in its notice, so no record is taken as its run.
    EXPECT_EQ(FailureNoticeOf(notKept).started, "");
    EXPECT_FALSE(IsNoticedRun(FailureNoticeOf(notKept), notKept.record));
}

TEST(NoticeText, TravelsToTheHelperWhole) {
    const FailureNotice notice =
        FailureNoticeOf(finished(RunOutcome::ItemFailed, {2}, {"line\nbreak"}, true));
    // Turned into arguments and back, the notice gives the same arguments again, the line break in
    // its body included.
    const auto back = NoticeOfArguments(NoticeArguments(notice));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(NoticeArguments(*back), NoticeArguments(notice));
    // Two arguments are too few, and six with an empty first one are refused too.
    EXPECT_FALSE(NoticeOfArguments({"summary", "body"}).has_value());
    EXPECT_FALSE(NoticeOfArguments({"", "b", "", "", "", ""}).has_value());
}

} // namespace
