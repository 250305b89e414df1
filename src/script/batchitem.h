#pragma once
#include "script/commandtable.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::array<std::string_view, 4> PriorityWords{"Normal", "Idle", "High",
                                                               "RealTime"};

// One action of a batch. Every field is text; the flags Max, Min and Wait are set exactly when
// they hold "X".
struct TBatchItem {
    std::string Command;
    std::string Filename;
    std::string WorkingDir;
    std::string Parameter;
    std::string Priority;
    std::string Max;
    std::string Min;
    std::string Delay;
    std::string Wait;
    bool Enabled = false;

    bool operator==(const TBatchItem&) const = default;
};

inline bool isFlagSet(std::string_view field) {
    return field == "X";
}

// True when a field of the item holds a CR or an LF. A script keeps each field on a line of its
// own, so such an item cannot be stored: the line end would shift every line after it.
bool holdsLineEnd(const TBatchItem& item);

using TBatch = std::vector<TBatchItem>;
