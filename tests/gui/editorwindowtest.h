#pragma once
#include "common/data.h"
#include "gui/editor/mainform.h"
#include "gui/guitestenv.h"
#include "gui/qtwindowsystem.h"
#include "support/recordingsinks.h"
#include "support/sharedstate.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// A shown and active editor window whose message boxes are recorded instead of shown; the
// program's shared settings are put back after each test.
class EditorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Messages = &boxes;
        // Each typed letter starts a new search in a drop-down list, however fast they come.
        QApplication::setKeyboardInputInterval(0);
        f1 = std::make_unique<Tf1>();
        ASSERT_TRUE(ShowActive(f1.get()));
    }
    void TearDown() override {
        f1.reset();
        Messages = &Windows().messages();
    }

    SharedState state;
    RecordingMessages boxes;
    std::unique_ptr<Tf1> f1;
};
