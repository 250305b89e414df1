#pragma once
#include <QPoint>

class QWidget;

// Drags a whole window with the left mouse button: the point grabbed stays under the cursor.
// There are no bounds; the window may go partly off the screen.
class TMove {
  public:
    explicit TMove(QWidget* form) : form_(form) {}

    void mouseDown(const QPoint& globalPos);
    void mouseMove(const QPoint& globalPos);
    void mouseUp();
    bool dragging() const { return dragging_; }

  private:
    QWidget* form_;
    QPoint grabOffset_;
    bool dragging_ = false;
};
