/*
 * Mirrors the undo stack's clean state into Config.Modified whenever its index or clean state
 * changes, unless a Keep is alive; every write then runs the changed callback.
 */
#include "gui/editor/modifiedstate.h"

#include "gui/editor/batchundo.h"
#include "gui/program.h"
#include "settings/config.h"

ModifiedState::ModifiedState(BatchUndo& undo, std::function<void()> changed, QObject* parent)
    : QObject(parent), undo_(undo), changed_(std::move(changed)) {
    connect(&undo_.stack(), &QUndoStack::indexChanged, this, [this] { mirror(); });
    connect(&undo_.stack(), &QUndoStack::cleanChanged, this, [this] { mirror(); });
}

void ModifiedState::markUnmodified() {
    // Also written directly, so the flag is false even while a Keep holds the mirror off.
    undo_.setClean();
    write(false);
}

void ModifiedState::setByRule(bool modified) {
    write(modified);
}

void ModifiedState::mirror() {
    if (keeping_ == 0) {
        write(!undo_.isClean());
    }
}

void ModifiedState::write(bool modified) {
    Program().config.Modified = modified;
    if (changed_) {
        changed_();
    }
}
