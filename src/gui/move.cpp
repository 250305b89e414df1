/*
 * Records the cursor's offset from the window's corner on mouse-down, then moves the window to
 * keep it.
 */
#include "gui/move.h"

#include <QWidget>

void TMove::mouseDown(const QPoint& globalPos) {
    grabOffset_ = globalPos - form_->pos();
    dragging_ = true;
}

void TMove::mouseMove(const QPoint& globalPos) {
    if (dragging_) {
        form_->move(globalPos - grabOffset_);
    }
}

void TMove::mouseUp() {
    dragging_ = false;
}
