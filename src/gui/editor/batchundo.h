#pragma once
#include "script/batchdocument.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <vector>

// What a change concerns, as it stood on one side of the change: the row itself (on the side
// where it is in the batch: after an insert, before a removal), a field's text, a tick, or all
// the rows. All the rows are held only for the side the document is not on: they are moved
// between the document and the history, never copied, as a replacement is taken back and made
// again.
struct RecordedSide {
    TBatchItem item;
    std::string text;
    bool tick = false;
    BatchRows rows;
};

// One change of the batch as it was made: what it takes to make it again and to take it back.
struct RecordedChange {
    BatchChange change;
    RecordedSide before, after;
};

// Undo and redo of the editor's batch. Every change the document announces is recorded into the
// step under way; undoing a step makes the opposite changes in reverse order through the
// document's own operations, so the list and every other observer follow as for any edit.
class BatchUndo final : public QObject, private BatchObserver {
  public:
    explicit BatchUndo(BatchDocument& document, QObject* parent = nullptr);
    ~BatchUndo() override;

    // Steps the history keeps; beyond them the oldest go first. A step may hold all the rows of
    // a large batch ("Delete all"), so an unbounded history could grow without end.
    static constexpr int StepLimit = 100;

    // The history; its signals tell whether there is a step to undo or redo, and its name.
    const QUndoStack& stack() const { return stack_; }
    // The editor's selected row (-1 for none), read as a step begins and as it ends: undo shows
    // the selection the step began with, redo the one it ended with.
    std::function<int()> selectedRow;

    // Changes made while a Step lives form one step of the history, named by `text`. A step begun
    // inside another joins it, so one user action is one step however many changes it makes.
    class Step {
      public:
        ~Step() { owner_.endStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        friend class BatchUndo;
        explicit Step(BatchUndo& owner) : owner_(owner) {}
        BatchUndo& owner_;
    };
    [[nodiscard]] Step step(const QString& text);
    // Typing into one field of one row: merges with the step before when that was typing into
    // the same field of the same row and nothing was chosen in between (see breakTyping).
    [[nodiscard]] Step typing(const QString& text, std::size_t row, BatchField field);
    // Another field or row was chosen: the next typing is a step of its own.
    void breakTyping() { ++typingSession_; }

    // Changes made while a Pause lives are not recorded (a script being loaded).
    class Pause {
      public:
        ~Pause() { --owner_.paused_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        friend class BatchUndo;
        explicit Pause(BatchUndo& owner) : owner_(owner) { ++owner_.paused_; }
        BatchUndo& owner_;
    };
    [[nodiscard]] Pause pause() { return Pause(*this); }

    // Forgets every step; the rows as they stand are the unmodified state.
    void clear();
    // The rows as they stand are what was saved.
    void setClean() { stack_.setClean(); }
    bool isClean() const { return stack_.isClean(); }

    // Takes back the last step, or makes the next one again. Returns the row to show afterwards
    // (-1 for none), nullopt when there was no step to take back or make again.
    std::optional<int> undo();
    std::optional<int> redo();

  private:
    // What a typing step may merge with: the same field of the same row, in one session.
    struct TypingKey {
        std::size_t row;
        BatchField field;
        unsigned session;
        bool operator==(const TypingKey&) const = default;
    };
    struct OpenStep {
        QString text;
        std::optional<TypingKey> typing;
        int selectedBefore = -1;
        std::vector<RecordedChange> changes;
    };
    friend class BatchStep;

    enum class Direction { Back, Forward };
    std::optional<int> travel(Direction direction);
    void beginStep(const QString& text, std::optional<TypingKey> typing);
    void endStep();
    void push(OpenStep step);
    bool recording() const { return paused_ == 0 && !applying_; }
    int currentSelection() const { return selectedRow ? selectedRow() : -1; }
    // The row to show once a step has been undone or redone, checked against the rows now there.
    int rowToShow(int selected, std::optional<std::size_t> changed) const;

    void batchAboutToChange(const BatchChange& change) override;
    void batchChanged(const BatchChange& change) override;

    BatchDocument& document_;
    QUndoStack stack_;
    int depth_ = 0;
    OpenStep open_;
    RecordedChange pending_;
    int paused_ = 0;
    bool applying_ = false;
    unsigned typingSession_ = 0;
};
