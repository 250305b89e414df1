#pragma once
#include "script/batchitem.h"
#include "script/batchrows.h"
#include "script/scriptfile.h"

#include <cstddef>
#include <string>
#include <vector>

// The ten values of a row, in the order of the editor's columns: the command, then the eight
// cells. The tick is not a field (see BatchDocument::setEnabled).
enum class BatchField { Command, Filename, WorkingDir, Parameter, Priority, Max, Min, Delay, Wait };
inline constexpr int BatchFieldCount = 9;

std::string& fieldOf(TBatchItem& item, BatchField field);
const std::string& fieldOf(const TBatchItem& item, BatchField field);

// One change of the batch, announced before and after it happens.
struct BatchChange {
    enum class Kind { Inserted, Removed, Moved, FieldSet, TickSet, Replaced };
    Kind kind = Kind::Replaced;
    std::size_t row = 0;    // the row concerned (Moved: the row that moves)
    std::size_t before = 0; // Moved: the row it is put in front of, numbered before the move
    BatchField field = BatchField::Command; // FieldSet only
    // Replaced, once changed: the rows as they were. An observer may take them (the history
    // does), so a large batch replaced is never held twice; what is left is then freed.
    BatchRows* replaced = nullptr;
};

// Told of every change of a batch; the editor's list is one of these.
class BatchObserver {
  public:
    virtual ~BatchObserver() = default;
    virtual void batchAboutToChange(const BatchChange&) {}
    virtual void batchChanged(const BatchChange&) {}
};

// Shows error 1 (unreadable) or 2 (not a script) for a failed load; true when it loaded.
bool reportScriptLoad(ScriptLoadResult result);
// The message a failed load shows; empty for a script that loaded.
std::string scriptLoadErrorText(ScriptLoadResult result);

// The batch being edited or run, apart from any window: its items and the file they came from.
// Every change of the items goes through the operations below, which tell the observers.
class BatchDocument {
  public:
    std::string CurrentFile;

    const BatchRows& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The item of a row; raises std::out_of_range for a row that is not there.
    const TBatchItem& at(std::size_t row) const { return items_.at(row); }

    // The operations that put text into fields refuse a line end in any field (see
    // holdsLineEnd): they return false and change nothing. So no way of editing a batch can
    // make an item the script file cannot hold.
    bool insert(std::size_t row, TBatchItem item);
    bool append(TBatchItem item);
    void remove(std::size_t row);
    // Puts `row` just in front of `before` (numbered before the move; size() moves it to the
    // end). Moving a row in front of itself or of the row below it changes nothing.
    void move(std::size_t row, std::size_t before);
    bool setField(std::size_t row, BatchField field, std::string value);
    void setEnabled(std::size_t row, bool enabled);
    bool replaceAll(TBatch items);
    // Puts these rows in place of all rows (a Replaced change) and hands back the rows it held,
    // unless an observer took them. The rows come from a document, so they are not checked.
    BatchRows exchangeRows(BatchRows rows);
    void clear();

    // Observers are not owned and must unregister before they go.
    void addObserver(BatchObserver* observer);
    void removeObserver(BatchObserver* observer);

    // Replaces the items with those of CurrentFile. On failure shows error 1 or 2, clears
    // CurrentFile and keeps the items; callers tell success by CurrentFile being non-empty.
    void LoadBatchFile();
    // Writes the items to CurrentFile (".tln" added to a name without extension). On failure
    // shows error 3 and returns false; the items and CurrentFile stay.
    bool SaveBatchFile();

  private:
    void aboutToChange(const BatchChange& change);
    void changed(const BatchChange& change);
    void checkRow(std::size_t row, std::size_t limit) const;

    BatchRows items_;
    // How CurrentFile's lines were stored; a save writes them back the same way.
    ScriptEncoding encoding_ = ScriptEncoding::Utf8;
    std::vector<BatchObserver*> observers_;
};
