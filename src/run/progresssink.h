#pragma once
#include "common/textlines.h"

#include <string>
#include <vector>

// The progress window as the runner sees it: a gauge, status lines and a stop button. The Qt
// library shows a real window; headless runs print to the console.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Creates the window on first need; false when that fails.
    virtual bool create() = 0;
    virtual bool exists() const = 0;
    virtual bool isVisible() const = 0;
    // Shows a hidden window: clears its lines and places it.
    virtual void show() = 0;
    virtual void bringToFront() = 0;
    virtual void repaint() = 0;
    virtual void hide() = 0;
    // The pause between hiding and closing at the end of a successful run: a window lingers a
    // moment so the user sees it go; the console has nothing to wait for.
    virtual void pauseAfterHiding() = 0;
    // Closing hides the window; the instance stays for the next run.
    virtual void close() = 0;

    virtual void setGaugeMaximum(int maximum) = 0;
    virtual void setGaugePosition(int position) = 0; // clamped to 0..maximum
    virtual int gaugePosition() const = 0;

    // A status line of the run (the caller has checked that messages are wanted). In a window a
    // text with line breaks adds one line per line of text; the console writes one line.
    virtual void addStatusLine(const std::string& text) = 0;
    // Lines that belong together, one name each (the files a Delete removed). A window adds them
    // as one status line of several lines; the console writes each as one line, so that a name
    // holding a line end cannot be taken for two.
    virtual void addStatusLines(const std::vector<std::string>& lines) {
        addStatusLine(joinLinesCrLf(lines));
    }
    // A line written straight into the memo by the copy engine, without the status line limit.
    virtual void addMemoLine(const std::string& text) = 0;
    // The runner has finished an item: lines held back for speed are shown now. A window
    // shows every line as it comes.
    virtual void itemFinished() {}
    // The error that ended a run early, so the run does not end without a word. A window shows
    // it as a status line; the console reports it as the program's error.
    virtual void reportRunError(const std::string& text) {
        if (exists()) {
            addStatusLine(text);
        }
    }
};
