#pragma once
#include "script/batchitem.h"

#include <cstddef>
#include <string>
#include <vector>

// What one enabled item of a batch would do if the batch ran now, found without changing,
// starting or signalling anything.
struct ItemPreview {
    std::size_t row = 0;            // the item's row in the batch, from 0
    std::string command;            // its command word
    std::string target;             // its Filename as the run would expand it
    int delay = 0;                  // milliseconds the run waits before it
    std::string action;             // what it would do, or why it would fail, in one line
    std::vector<std::string> lines; // what it would act on: files, folders, processes, words
    std::size_t unlisted = 0;       // further names counted but not listed
    bool fails = false;             // the run would report the item as failed

    bool operator==(const ItemPreview&) const = default;
};

// Names listed per item before the rest is only counted.
inline constexpr std::size_t DefaultPreviewListLimit = 100;

// The enabled items of the batch in run order, with Filename, WorkingDir and Parameter expanded
// as the runner expands them at this moment; `arguments` are the program's arguments as the
// runner reads them (the switch and the script first, then what %1%, %2%, ... stand for).
std::vector<ItemPreview> PreviewBatch(const TBatch& items,
                                      const std::vector<std::string>& arguments,
                                      std::size_t listLimit = DefaultPreviewListLimit);

// The previews as plain text: one block per item, a blank line between blocks.
std::string PreviewText(const std::vector<ItemPreview>& previews);
// The line that closes a list of which `unlisted` names were left out.
std::string UnlistedLine(std::size_t unlisted);
