/*
 * Test doubles for the message and progress sinks that record each call in public fields instead
 * of showing anything. SinkFixture first gets fresh shared state from its SharedState base, then
 * points the global Messages and ProgressForm at its two recorders and clears Pump. Its destructor
 * nulls the two pointers before the recorders and the shared state are torn down. Tests inspect
 * boxes, lines and the counters directly.
 */
#pragma once
#include "common/data.h"
#include "common/messagesink.h"
#include "run/progress.h"
#include "run/progresssink.h"
#include "support/sharedstate.h"

#include <algorithm>
#include <string>
#include <vector>

// Message boxes recorded instead of shown.
class RecordingMessages final : public MessageSink {
  public:
    struct Box {
        std::string kind, text;
        // Defaulted equality lets a test compare the whole boxes vector with an expected list.
        bool operator==(const Box&) const = default;
    };
    void showError(const std::string& text) override { boxes.push_back({"error", text}); }
    void showInformation(const std::string& text) override { boxes.push_back({"info", text}); }
    void showPlain(const std::string& text) override { boxes.push_back({"plain", text}); }
    std::vector<Box> boxes;
};

// A progress window that keeps its lines and gauge for inspection.
class RecordingProgress final : public ProgressSink {
  public:
    bool create() override {
        // Setting failCreate makes creation fail, and exists() then reports false.
        created = !failCreate;
        return created;
    }
    bool exists() const override { return created; }
    bool isVisible() const override { return visible; }
    void show() override {
        visible = true;
        // Each show starts with an empty line list, so lines holds only what was added since the
        // latest show.
        lines.clear();
        ++shows;
    }
    void bringToFront() override {}
    void repaint() override {}
    void hide() override { visible = false; }
    void pauseAfterHiding() override {}
    void close() override {
        visible = false;
        ++closes;
    }
    void setGaugeMaximum(int m) override { maximum = m; }
    // Clamped to the current maximum. With maximum 10, a position of 15 stores 10 and -3 stores 0.
    // A later change of maximum does not re-clamp the stored position.
    void setGaugePosition(int p) override { position = std::clamp(p, 0, maximum); }
    int gaugePosition() const override { return position; }
    void addStatusLine(const std::string& text) override { lines.push_back(text); }
    void addMemoLine(const std::string& text) override { lines.push_back(text); }

    bool failCreate = false;
    bool created = false;
    bool visible = false;
    int shows = 0, closes = 0, maximum = 0, position = 0;
    std::vector<std::string> lines;
};

// Installs recording sinks on top of fresh shared state for one test.
class SinkFixture : public SharedState {
  public:
    // The members are already constructed when this body runs, so their addresses are valid to
    // install.
    SinkFixture() {
        Messages = &messages;
        ProgressForm = &progress;
        Pump = nullptr;
    }
    ~SinkFixture() {
        Messages = nullptr;
        ProgressForm = nullptr;
    }
    RecordingMessages messages;
    RecordingProgress progress;
};
