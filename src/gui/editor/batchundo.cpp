#include "gui/editor/batchundo.h"

#include <QScopedValueRollback>
#include <QUndoCommand>

namespace {

using Kind = BatchChange::Kind;

// Where a moved row stands after the move.
std::size_t movedTo(const BatchChange& change) {
    return change.before < change.row ? change.before : change.before - 1;
}

// Whether the change's own row is in the batch on this side of it.
bool rowIsThere(const BatchChange& change, bool after) {
    return change.kind == (after ? Kind::Inserted : Kind::Removed);
}

// Keeps what the change concerns as the document holds it now.
void keep(const BatchDocument& document, const BatchChange& change, bool after,
          RecordedSide& side) {
    switch (change.kind) {
    case Kind::Inserted:
    case Kind::Removed:
        if (rowIsThere(change, after)) {
            side.item = document.at(change.row);
        }
        break;
    case Kind::FieldSet:
        side.text = fieldOf(document.at(change.row), change.field);
        break;
    case Kind::TickSet:
        side.tick = document.at(change.row).Enabled;
        break;
    case Kind::Replaced:
        // The rows as they were are taken from the change once it is made (see BatchChange).
    case Kind::Moved:
        break;
    }
}

// Makes the document hold what the change concerns as it stood on one side of it: after it to
// make it again, before it to take it back.
void bringTo(BatchDocument& document, RecordedChange& recorded, bool after) {
    const BatchChange& change = recorded.change;
    RecordedSide& side = after ? recorded.after : recorded.before;
    RecordedSide& otherSide = after ? recorded.before : recorded.after;
    switch (change.kind) {
    case Kind::Inserted:
    case Kind::Removed:
        if (rowIsThere(change, after)) {
            document.insert(change.row, side.item);
        } else {
            document.remove(change.row);
        }
        break;
    case Kind::Moved:
        if (after) {
            document.move(change.row, change.before);
        } else {
            // Back from where it stands to its old place: in front of the row that followed it.
            const std::size_t now = movedTo(change);
            document.move(now, change.row < now ? change.row : change.row + 1);
        }
        break;
    case Kind::FieldSet:
        document.setField(change.row, change.field, side.text);
        break;
    case Kind::TickSet:
        document.setEnabled(change.row, side.tick);
        break;
    case Kind::Replaced:
        otherSide.rows = document.exchangeRows(std::move(side.rows));
        break;
    }
}

// The row the change's item stands in on one side of it; none where the item is not in the
// batch, or where all rows were replaced.
std::optional<std::size_t> itemRow(const BatchChange& change, bool after) {
    switch (change.kind) {
    case Kind::Inserted:
    case Kind::Removed:
        return rowIsThere(change, after) ? std::optional(change.row) : std::nullopt;
    case Kind::Moved:
        return after ? movedTo(change) : change.row;
    case Kind::FieldSet:
    case Kind::TickSet:
        return change.row;
    case Kind::Replaced:
        break;
    }
    return std::nullopt;
}

// The name of a change made outside any step the editor began (a tick in the list).
QString nameOf(const BatchChange& change) {
    switch (change.kind) {
    case Kind::Inserted:
        return QStringLiteral("Add");
    case Kind::Removed:
        return QStringLiteral("Delete");
    case Kind::Moved:
        return QStringLiteral("Move");
    case Kind::FieldSet:
        return QStringLiteral("Edit");
    case Kind::TickSet:
        return QStringLiteral("Tick");
    case Kind::Replaced:
        break;
    }
    return QStringLiteral("Delete all");
}

constexpr int TypingStepId = 1;

} // namespace

// One step of the history. It is pushed after its changes were made, so its first redo has
// nothing to do.
class BatchStep final : public QUndoCommand {
  public:
    BatchStep(BatchUndo& owner, const QString& text, std::optional<BatchUndo::TypingKey> typing,
              int selectedBefore, int selectedAfter, std::vector<RecordedChange> changes)
        : QUndoCommand(text), owner_(owner), typing_(typing), selectedBefore_(selectedBefore),
          selectedAfter_(selectedAfter), changes_(std::move(changes)) {}

    int id() const override { return typing_ ? TypingStepId : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = static_cast<const BatchStep*>(other);
        if (!typing_ || next->typing_ != typing_) {
            return false;
        }
        // Typing sets one field's text; the rest of the side is empty.
        changes_.front().after.text = next->changes_.front().after.text;
        selectedAfter_ = next->selectedAfter_;
        return true;
    }

    void undo() override {
        for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
            bringTo(owner_.document_, *change, false);
        }
    }

    void redo() override {
        if (done_) {
            done_ = false;
            return;
        }
        for (RecordedChange& change : changes_) {
            bringTo(owner_.document_, change, true);
        }
    }

    int rowAfterUndo() const {
        return owner_.rowToShow(selectedBefore_, itemRow(changes_.front().change, false));
    }
    int rowAfterRedo() const {
        return owner_.rowToShow(selectedAfter_, itemRow(changes_.back().change, true));
    }

  private:
    BatchUndo& owner_;
    std::optional<BatchUndo::TypingKey> typing_;
    int selectedBefore_;
    int selectedAfter_;
    std::vector<RecordedChange> changes_;
    bool done_ = true;
};

BatchUndo::BatchUndo(BatchDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
    stack_.setUndoLimit(StepLimit); // only possible while the history is empty
    document_.addObserver(this);
}

BatchUndo::~BatchUndo() {
    document_.removeObserver(this);
}

BatchUndo::Step BatchUndo::step(const QString& text) {
    beginStep(text, std::nullopt);
    return Step(*this);
}

BatchUndo::Step BatchUndo::typing(const QString& text, std::size_t row, BatchField field) {
    beginStep(text, TypingKey{row, field, typingSession_});
    return Step(*this);
}

void BatchUndo::beginStep(const QString& text, std::optional<TypingKey> typing) {
    if (depth_++ > 0) {
        return; // part of the step under way
    }
    open_ = OpenStep{text, typing, currentSelection(), {}};
}

void BatchUndo::endStep() {
    if (--depth_ > 0) {
        return;
    }
    OpenStep finished = std::move(open_);
    open_ = {};
    if (!finished.changes.empty()) {
        push(std::move(finished));
    }
}

void BatchUndo::push(OpenStep step) {
    // Only a lone change of the typed field can merge with the typing before it.
    const bool typed = step.typing && step.changes.size() == 1 &&
                       step.changes.front().change.kind == Kind::FieldSet &&
                       step.changes.front().change.row == step.typing->row &&
                       step.changes.front().change.field == step.typing->field;
    stack_.push(new BatchStep(*this, step.text, typed ? step.typing : std::nullopt,
                              step.selectedBefore, currentSelection(), std::move(step.changes)));
}

void BatchUndo::clear() {
    stack_.clear();
    breakTyping();
}

std::optional<int> BatchUndo::undo() {
    return travel(Direction::Back);
}

std::optional<int> BatchUndo::redo() {
    return travel(Direction::Forward);
}

std::optional<int> BatchUndo::travel(Direction direction) {
    const bool back = direction == Direction::Back;
    if (!(back ? stack_.canUndo() : stack_.canRedo())) {
        return std::nullopt;
    }
    {
        const QScopedValueRollback applying(applying_, true);
        back ? stack_.undo() : stack_.redo();
    }
    breakTyping();
    // A step taken back now stands at the index, one made again just below it.
    const auto* done =
        static_cast<const BatchStep*>(stack_.command(back ? stack_.index() : stack_.index() - 1));
    return back ? done->rowAfterUndo() : done->rowAfterRedo();
}

int BatchUndo::rowToShow(int selected, std::optional<std::size_t> changed) const {
    const auto rows = static_cast<int>(document_.size());
    if (selected >= 0 && selected < rows) {
        return selected;
    }
    if (changed && static_cast<int>(*changed) < rows) {
        return static_cast<int>(*changed);
    }
    return -1;
}

void BatchUndo::batchAboutToChange(const BatchChange& change) {
    if (!recording()) {
        return;
    }
    pending_ = RecordedChange{change};
    keep(document_, change, false, pending_.before);
}

void BatchUndo::batchChanged(const BatchChange& change) {
    if (!recording()) {
        return;
    }
    keep(document_, change, true, pending_.after);
    if (change.replaced != nullptr) {
        pending_.before.rows = std::move(*change.replaced);
    }
    if (depth_ > 0) {
        open_.changes.push_back(std::move(pending_));
        return;
    }
    // A change no step was begun for is a step of its own.
    const int selected = currentSelection();
    std::vector<RecordedChange> lone;
    lone.push_back(std::move(pending_));
    stack_.push(
        new BatchStep(*this, nameOf(change), std::nullopt, selected, selected, std::move(lone)));
}
