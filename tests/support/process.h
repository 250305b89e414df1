#pragma once
#include "support/childprocess.h"

// The environment of a start without any display.
inline Environment headlessEnvironment() {
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt}};
}
