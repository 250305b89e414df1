// The rows of a batch: every insert, removal and move gives the order a plain list would, an
// item stays where it is in memory while other rows change, and the slot of a removed item is
// used again without anything of the old item left in it.
#include "script/batchrows.h"
#include "script/scriptfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Items differ only in Filename, so the names alone show the order, and whole items compare equal
// when their names do.
TBatchItem named(const std::string& name) {
    return TBatchItem{.Command = "MakeDir", .Filename = name, .Priority = "Normal"};
}

// ("a", 3) gives a0, a1, a2.
TBatch namedBatch(int count, const std::string& prefix) {
    TBatch batch;
    for (int i = 0; i < count; ++i) {
        batch.push_back(named(prefix + std::to_string(i)));
    }
    return batch;
}

// Walks begin to end, so the names come out in row order.
std::vector<std::string> namesOf(const BatchRows& rows) {
    std::vector<std::string> names;
    for (const TBatchItem& item : rows) {
        names.push_back(item.Filename);
    }
    return names;
}

// One edit, given to the rows and to a plain list side by side.
struct Edit {
    // Move takes the item at row and puts it in front of the item at before, counted while the
    // list is unchanged; before equal to the size means the end.
    enum Kind { Insert, Erase, Move } kind;
    std::size_t row;
    std::size_t before = 0; // Move only
};

struct EditCase {
    const char* name;
    int assigned;      // items the rows start with
    int appendedFirst; // items appended one by one after that
    std::vector<Edit> edits;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class RowEdits : public testing::TestWithParam<EditCase> {};

// Mirrors every edit on a std::vector and compares after each one, so the first edit that goes
// wrong is the one reported; inserted items are named n0, n1 and so on.
TEST_P(RowEdits, KeepTheOrderOfAPlainList) {
    const EditCase& c = GetParam();
    BatchRows rows;
    rows.assign(namedBatch(c.assigned, "a"));
    std::vector<std::string> expected;
    for (int i = 0; i < c.assigned; ++i) {
        expected.push_back("a" + std::to_string(i));
    }
    for (int i = 0; i < c.appendedFirst; ++i) {
        rows.insert(rows.size(), named("p" + std::to_string(i)));
        expected.push_back("p" + std::to_string(i));
    }
    int made = 0;
    for (const Edit& edit : c.edits) {
        switch (edit.kind) {
        case Edit::Insert: {
            const std::string name = "n" + std::to_string(made++);
            rows.insert(edit.row, named(name));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(edit.row), name);
            break;
        }
        case Edit::Erase:
            rows.erase(edit.row);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(edit.row));
            break;
        case Edit::Move: {
            rows.move(edit.row, edit.before);
            const std::string moved = expected[edit.row];
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(edit.row));
            // Removing the item first shifts later rows down by one, so a place behind it moves
            // back one. With five items, Move 0 before 5 erases row 0 and inserts at 4, the end;
            // Move 2 before 2 and Move 2 before 3 both leave it at 2.
            const std::size_t to = edit.before > edit.row ? edit.before - 1 : edit.before;
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(to), moved);
            break;
        }
        }
        ASSERT_EQ(namesOf(rows), expected);
    }
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row].Filename, expected[row]);
        EXPECT_EQ(rows.at(row).Filename, expected[row]);
    }
    // One past the last row must throw out_of_range.
    EXPECT_THROW(rows.at(rows.size()), std::out_of_range);
}

// Inserted items fill blocks of 256; the cases cross from the assigned batch into the first
// block and from one block into the next, and use the slots of removed items again.
const EditCase editCases[] = {
    {"IntoAnEmptyBatch", 0, 0, {{Edit::Insert, 0}, {Edit::Insert, 0}, {Edit::Insert, 2}}},
    {"FirstAndLastRows",
     3,
     0,
     {{Edit::Erase, 0}, {Edit::Erase, 1}, {Edit::Insert, 1}, {Edit::Insert, 0}}},
    {"EveryRowRemovedThenNewOnes",
     2,
     1,
     {{Edit::Erase, 2}, {Edit::Erase, 0}, {Edit::Erase, 0}, {Edit::Insert, 0}, {Edit::Insert, 1}}},
    {"MovesUpDownToTheEndAndInFrontOfThemselves",
     5,
     0,
     {{Edit::Move, 4, 0},
      {Edit::Move, 0, 5},
      {Edit::Move, 2, 2},
      {Edit::Move, 2, 3},
      {Edit::Move, 1, 3},
      {Edit::Move, 3, 1}}},
    {"PastTheEndOfTheFirstBlock",
     1,
     256,
     {{Edit::Insert, 0}, {Edit::Insert, 258}, {Edit::Erase, 256}, {Edit::Move, 257, 0}}},
    {"RemovedSlotsFromSeveralBlocksUsedAgain",
     10,
     600,
     {{Edit::Erase, 5},
      {Edit::Erase, 300},
      {Edit::Erase, 550},
      {Edit::Insert, 0},
      {Edit::Insert, 607},
      {Edit::Insert, 300},
      {Edit::Insert, 301}}},
};

const auto caseName = [](const auto& info) { return std::string(info.param.name); };
// With 1 assigned and 256 appended, the appended items fill a first block exactly, so the next
// insert needs a second; with 10 and 600, erasing rows 5, 300 and 550 frees the slots of a5, p290
// and p540, the last two in the second and third blocks, before the four inserts.
INSTANTIATE_TEST_SUITE_P(Edits, RowEdits, testing::ValuesIn(editCases), caseName);

TEST(BatchRows, AThousandMixedEditsAcrossBlocksKeepTheOrder) {
    BatchRows rows;
    std::vector<std::string> expected;
    std::mt19937 random(20261217);
    // 3000 steps: choice 0 to 4, or an empty list, inserts (half the time), 5 to 7 erases (three
    // in ten), 8 and 9 move (one in five); the fixed seed makes every run do the same edits.
    for (int i = 0; i < 3000; ++i) {
        const std::size_t size = expected.size();
        const unsigned choice = random() % 10;
        if (size == 0 || choice < 5) {
            const std::size_t row = random() % (size + 1);
            const std::string name = "r" + std::to_string(i);
            rows.insert(row, named(name));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(row), name);
        } else if (choice < 8) {
            const std::size_t row = random() % size;
            rows.erase(row);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
        } else {
            const std::size_t row = random() % size;
            const std::size_t before = random() % (size + 1);
            rows.move(row, before);
            const std::string moved = expected[row];
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(row));
            const std::size_t to = before > row ? before - 1 : before;
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(to), moved);
        }
    }
    EXPECT_EQ(namesOf(rows), expected);
}

TEST(BatchRows, AnItemStaysInPlaceWhileOtherRowsChange) {
    BatchRows rows;
    rows.assign(namedBatch(3, "a"));
    // The addresses of a1 and, below, of the inserted item are kept to check that neither moves.
    const TBatchItem* assigned = &rows[1];
    rows.insert(3, named("new"));
    const TBatchItem* inserted = &rows[3];
    for (int i = 0; i < 1000; ++i) { // enough to need several new blocks
        rows.insert(0, named("front" + std::to_string(i)));
    }
    rows.erase(0);
    rows.move(rows.size() - 1, 0);
    // Trace: new sits at row 3, then 1000 front inserts put a1 at 1001 and new at 1003; erasing
    // row 0 gives 1000 and 1002; moving the last row, new, to 0 puts a1 back at 1001.
    EXPECT_EQ(&rows[1001], assigned);
    EXPECT_EQ(assigned->Filename, "a1");
    EXPECT_EQ(&rows[0], inserted);
    EXPECT_EQ(inserted->Filename, "new");
}

TEST(BatchRows, AReusedSlotHoldsOnlyTheNewItem) {
    BatchRows rows;
    TBatchItem old = named("old");
    old.Enabled = true;
    // Longer than std::string keeps inline in common libraries, so a slot keeping anything of the
    // old item would show a difference.
    old.Parameter = "a parameter long enough to live outside the string itself";
    old.Wait = "X";
    rows.insert(0, old);
    rows.insert(1, named("kept"));
    rows.erase(0);
    // After the erase kept is row 0, so the new item lands at row 1, where old's freed slot can be
    // used again.
    rows.insert(1, TBatchItem{.Command = "Run"});
    // Compared with a fresh item, so Enabled, Parameter and Wait must be back at their defaults.
    EXPECT_EQ(rows[1], TBatchItem{.Command = "Run"});
    EXPECT_EQ(rows[0].Filename, "kept");
}

TEST(BatchRows, AssignReplacesEverythingAndCopiesComeOutInRowOrder) {
    BatchRows rows;
    rows.assign(namedBatch(2, "a"));
    // These edits must vanish with the second assign.
    rows.erase(0);
    rows.insert(0, named("x"));
    EXPECT_EQ(rows.toBatch(), (TBatch{named("x"), named("a1")}));
    rows.assign(namedBatch(1, "b"));
    rows.insert(1, named("y"));
    EXPECT_EQ(rows.toBatch(), (TBatch{named("b0"), named("y")}));
    // Assigning an empty batch leaves no rows, so begin equals end.
    rows.assign({});
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.begin(), rows.end());
}

TEST(BatchRows, IsWrittenAsTheRowsStandAfterEdits) {
    BatchRows rows;
    rows.assign(namedBatch(2, "/tmp/a"));
    rows.insert(0, TBatchItem{.Command = "Run", .Filename = "/bin/true", .Enabled = true});
    // Trace: [Run, a0, a1]; Move 0 before 3 sends Run to the end, [a0, a1, Run]; erasing row 0
    // leaves a1 then Run. In the text the disabled a1 line starts with ";" and the enabled Run
    // line does not, and each field ends in CRLF.
    rows.move(0, 3);
    rows.erase(0);
    EXPECT_EQ(scriptText(rows), "Tasklane 3.0\r\n"
                                ";MakeDir /tmp/a1\r\n\r\n\r\n\r\n\r\n\r\n\r\nNormal\r\n"
                                "/bin/true\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

} // namespace
