#include "gui/qtprogress.h"

#include "gui/pmgauge.h"
#include "gui/progressform.h"
#include "platform/clock.h"

#include <QCoreApplication>

QtProgress::QtProgress() = default;
QtProgress::~QtProgress() = default;

bool QtProgress::create() {
    if (form_) {
        return true;
    }
    try {
        form_ = std::make_unique<TProgressForm>();
    } catch (...) {
        form_.reset();
        return false;
    }
    return true;
}

bool QtProgress::isVisible() const {
    return form_ && form_->isVisible();
}

void QtProgress::show() {
    if (form_) {
        form_->show();
    }
}

void QtProgress::bringToFront() {
    if (form_) {
        form_->raise();
    }
}

void QtProgress::repaint() {
    if (form_) {
        form_->repaint();
    }
}

void QtProgress::hide() {
    if (!form_) {
        return;
    }
    form_->hide();
    // Let the window system see it go now: the caller may pause without handling events.
    // User input stays queued, so no click can act in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtProgress::close() {
    if (form_) {
        form_->close();
    }
}

void QtProgress::setGaugeMaximum(int maximum) {
    if (form_) {
        form_->Gauge1->setMaxValue(maximum);
    }
}

void QtProgress::setGaugePosition(int position) {
    if (form_) {
        form_->Gauge1->setProgress(position);
    }
}

int QtProgress::gaugePosition() const {
    return form_ ? form_->Gauge1->progress() : 0;
}

void QtProgress::addStatusLine(const std::string& text) {
    if (form_) {
        form_->addStatusLine(text);
    }
}

void QtProgress::addMemoLine(const std::string& text) {
    if (form_) {
        form_->addMemoLine(text);
    }
}

void QtProgress::pauseAfterHiding() {
    platform::sleepMs(300); // no events are handled meanwhile, as with any blocking pause
}
