/*
 * Holds the batch's rows and sends every change to the registered observers, once before the
 * change and once after. Each edit checks its row and refuses text that holds a line end. Loading
 * and saving go through the script file functions, and load errors are turned into numbered
 * messages.
 */
#include "script/batchdocument.h"

#include "common/data.h"
#include "common/textlines.h"
#include "script/scriptfile.h"
#include "settings/config.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// auto& deduces a const or non-const string reference from Item, so one switch serves both
// overloads of fieldOf.
template <typename Item> auto& fieldIn(Item& item, BatchField field) {
    switch (field) {
    case BatchField::Command:
        return item.Command;
    case BatchField::Filename:
        return item.Filename;
    case BatchField::WorkingDir:
        return item.WorkingDir;
    case BatchField::Parameter:
        return item.Parameter;
    case BatchField::Priority:
        return item.Priority;
    case BatchField::Max:
        return item.Max;
    case BatchField::Min:
        return item.Min;
    case BatchField::Delay:
        return item.Delay;
    case BatchField::Wait:
        return item.Wait;
    }
    // Reached only for a value outside the enum.
    throw std::invalid_argument("no such field");
}

} // namespace

std::string& fieldOf(TBatchItem& item, BatchField field) {
    return fieldIn(item, field);
}

const std::string& fieldOf(const TBatchItem& item, BatchField field) {
    return fieldIn(item, field);
}

// limit is exclusive; insert and move pass size()+1 so that the end position is allowed.
void BatchDocument::checkRow(std::size_t row, std::size_t limit) const {
    if (row >= limit) {
        throw std::out_of_range("no such row in the batch");
    }
}

// Called before the rows change, so an observer such as a running batch can react while the rows
// still stand as they were.
void BatchDocument::aboutToChange(const BatchChange& change) {
    for (BatchObserver* observer : observers_) {
        observer->batchAboutToChange(change);
    }
}

void BatchDocument::changed(const BatchChange& change) {
    for (BatchObserver* observer : observers_) {
        observer->batchChanged(change);
    }
}

bool BatchDocument::insert(std::size_t row, TBatchItem item) {
    // The row is checked first, so a bad row throws even for an item that holds a line end.
    checkRow(row, items_.size() + 1);
    if (holdsLineEnd(item)) {
        return false;
    }
    const BatchChange change{BatchChange::Kind::Inserted, row};
    aboutToChange(change);
    items_.insert(row, std::move(item));
    changed(change);
    return true;
}

bool BatchDocument::append(TBatchItem item) {
    return insert(items_.size(), std::move(item));
}

void BatchDocument::remove(std::size_t row) {
    checkRow(row, items_.size());
    const BatchChange change{BatchChange::Kind::Removed, row};
    aboutToChange(change);
    items_.erase(row);
    changed(change);
}

void BatchDocument::move(std::size_t row, std::size_t before) {
    checkRow(row, items_.size());
    checkRow(before, items_.size() + 1);
    // These cases would leave the order unchanged (moving row 2 in front of 3 keeps it in place),
    // so observers are not told.
    if (before == row || before == row + 1) {
        return;
    }
    const BatchChange change{BatchChange::Kind::Moved, row, before};
    aboutToChange(change);
    items_.move(row, before);
    changed(change);
}

bool BatchDocument::setField(std::size_t row, BatchField field, std::string value) {
    checkRow(row, items_.size());
    if (hasLineEnd(value)) {
        return false;
    }
    const BatchChange change{BatchChange::Kind::FieldSet, row, 0, field};
    aboutToChange(change);
    fieldOf(items_[row], field) = std::move(value);
    changed(change);
    return true;
}

void BatchDocument::setEnabled(std::size_t row, bool enabled) {
    checkRow(row, items_.size());
    const BatchChange change{BatchChange::Kind::TickSet, row};
    aboutToChange(change);
    items_[row].Enabled = enabled;
    changed(change);
}

bool BatchDocument::replaceAll(TBatch items) {
    // A single item with a line end refuses the whole batch, and nothing changes.
    if (std::any_of(items.begin(), items.end(), holdsLineEnd)) {
        return false;
    }
    BatchRows rows;
    rows.assign(std::move(items));
    exchangeRows(std::move(rows));
    return true;
}

BatchRows BatchDocument::exchangeRows(BatchRows rows) {
    BatchChange change{BatchChange::Kind::Replaced};
    aboutToChange(change);
    // replaced is set only after the swap, so observers see it as null before the change. It
    // points at this local, and whatever an observer leaves in it is returned.
    BatchRows was = std::exchange(items_, std::move(rows));
    change.replaced = &was;
    changed(change);
    return was;
}

void BatchDocument::clear() {
    // An empty batch holds no line end, so this always succeeds; the encoding then goes back to
    // the default.
    replaceAll({});
    encoding_ = ScriptEncoding::Utf8;
}

void BatchDocument::addObserver(BatchObserver* observer) {
    observers_.push_back(observer);
}

void BatchDocument::removeObserver(BatchObserver* observer) {
    // Removes every registration of this observer, not just the first one.
    std::erase(observers_, observer);
}

namespace {

// The error number of data_ShowError for a failed load; 0 for a script that loaded.
int loadErrorCode(ScriptLoadResult result) {
    switch (result) {
    case ScriptLoadResult::Loaded:
        return 0;
    case ScriptLoadResult::Unreadable:
        return 1;
    case ScriptLoadResult::NotAScript:
        return 2;
    case ScriptLoadResult::TooLarge:
        return 8;
    }
    // A value outside the enum is reported as error 1.
    return 1;
}

} // namespace

bool reportScriptLoad(ScriptLoadResult result) {
    const int code = loadErrorCode(result);
    if (code != 0) {
        data_ShowError(code);
    }
    return code == 0;
}

std::string scriptLoadErrorText(ScriptLoadResult result) {
    const int code = loadErrorCode(result);
    return code != 0 ? data_ErrorText(code) : std::string();
}

void BatchDocument::LoadBatchFile() {
    TBatch loaded;
    ScriptEncoding encoding = ScriptEncoding::Utf8;
    // The encoding is filled in by the reader. On a failed load the error is shown, CurrentFile is
    // cleared and the items stay.
    if (!reportScriptLoad(readScriptFile(CurrentFile, loaded, &encoding))) {
        CurrentFile.clear();
        return;
    }
    replaceAll(std::move(loaded));
    encoding_ = encoding;
    Config.Modified = false;
}

bool BatchDocument::SaveBatchFile() {
    // The name with the extension is kept in CurrentFile even when the write fails.
    CurrentFile = withScriptExtension(CurrentFile);
    // A true result from writeScriptFile is taken as failure.
    if (writeScriptFile(CurrentFile, items_, encoding_)) {
        data_ShowError(3);
        return false;
    }
    Config.Modified = false;
    return true;
}
