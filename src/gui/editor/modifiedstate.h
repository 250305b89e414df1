#pragma once
#include <QObject>

#include <functional>

class BatchUndo;

// Whether the batch differs from what was last loaded or saved: the one writer of
// Config.Modified in the editor. The history's clean state is the record, mirrored into the flag
// whenever the history moves (a step made, taken back or made again, a load, a save). The
// editor's rules that the clean state does not give are stated here too: deleting the last row
// clears the flag, choosing a run mode sets it, and Delete all or a tick without a selected row
// leave it as it was; the next move of the history mirrors the clean state again.
class ModifiedState final : public QObject {
  public:
    // `changed` runs whenever the flag was written.
    ModifiedState(BatchUndo& undo, std::function<void()> changed, QObject* parent = nullptr);

    // The rows as they stand count as saved.
    void markUnmodified();
    // The flag as one of the editor's rules gives it, whatever the history says.
    void setByRule(bool modified);

    // While it lives, steps made leave the flag as it was; `active` false gives one that does
    // nothing, for a rule that holds only at times.
    class Keep {
      public:
        ~Keep() { owner_.keeping_ -= active_ ? 1 : 0; }
        Keep(const Keep&) = delete;
        Keep& operator=(const Keep&) = delete;

      private:
        friend class ModifiedState;
        Keep(ModifiedState& owner, bool active) : owner_(owner), active_(active) {
            owner_.keeping_ += active_ ? 1 : 0;
        }
        ModifiedState& owner_;
        bool active_;
    };
    [[nodiscard]] Keep keepAsItIs(bool active = true) { return Keep(*this, active); }

  private:
    void mirror();
    void write(bool modified);

    BatchUndo& undo_;
    std::function<void()> changed_;
    int keeping_ = 0;
};
