#pragma once
#include "common/data.h"
#include "settings/config.h"

// The program's shared state, fresh for one test: default settings, no stop or close request
// and new shared objects (WorkList, FileCopier, TheClipboard). All of it is put back on the way
// out, so no test sees what an earlier one left behind. The windows the core talks to
// (Messages, ProgressForm, Pump) are not touched: each suite installs its own.
class SharedState {
  public:
    // Absent is for tests of the paths that run before data_GetMem or without it.
    enum class Objects { Create, Absent };

    explicit SharedState(Objects objects = Objects::Create) {
        resetSettingsAndFlags();
        if (objects == Objects::Create) {
            data_GetMem();
        } else {
            data_FreeMem();
        }
    }
    ~SharedState() {
        data_FreeMem();
        resetSettingsAndFlags();
    }
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

  private:
    static void resetSettingsAndFlags() {
        Config = TConfig{};
        StopRequested = false;
        Closing = false;
    }
};
