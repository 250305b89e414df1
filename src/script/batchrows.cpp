/*
 * Keeps batch items in blocks that never reallocate and orders them through a vector of pointers,
 * so row edits shift pointers while items stay in place. An insert reuses an emptied slot from the
 * free list first, and otherwise takes the next place in the last block. assign makes the given
 * vector the only block and clears the free list.
 */
#include "script/batchrows.h"

#include <algorithm>

namespace {

// Items inserted after the batch was assigned go into blocks of this many.
constexpr std::size_t BlockItems = 256;

} // namespace

TBatchItem* BatchRows::freeSlot() {
    if (!free_.empty()) {
        TBatchItem* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // A full block is never grown, because growing would move items that rows_ points at; a new
    // block with BlockItems capacity is started instead.
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
        blocks_.emplace_back().reserve(BlockItems);
    }
    return &blocks_.back().emplace_back();
}

void BatchRows::insert(std::size_t row, TBatchItem item) {
    const auto place = rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), nullptr);
    try {
        *place = freeSlot();
    } catch (...) {
        // If freeSlot throws, the null row opened above is taken out again, so rows_ is left as it
        // was.
        rows_.erase(place);
        throw;
    }
    **place = std::move(item);
}

void BatchRows::erase(std::size_t row) {
    const auto place = rows_.begin() + static_cast<std::ptrdiff_t>(row);
    TBatchItem* slot = *place;
    // Reserving first means the push_back below cannot throw once the row is gone, so the slot is
    // never lost.
    free_.reserve(free_.size() + 1);
    rows_.erase(place);
    *slot = TBatchItem{}; // gives back the memory of its texts now
    free_.push_back(slot);
}

void BatchRows::move(std::size_t row, std::size_t before) {
    const auto first = rows_.begin();
    const auto from = first + static_cast<std::ptrdiff_t>(row);
    const auto to = first + static_cast<std::ptrdiff_t>(before);
    // For example, row 4 before 1 rotates rows 1..4 so that row 4 comes first. Row 1 before 4
    // rotates rows 1..3. A before equal to row or row + 1 changes nothing.
    if (before < row) {
        std::rotate(to, from, from + 1);
    } else if (before > row + 1) {
        std::rotate(from, from + 1, to);
    }
}

void BatchRows::assign(TBatch items) {
    std::vector<TBatchItem*> rows;
    rows.reserve(items.size());
    for (TBatchItem& item : items) {
        rows.push_back(&item);
    }
    // Moving the vector keeps its storage, so the pointers stay good.
    std::vector<TBatch> blocks;
    blocks.push_back(std::move(items));
    blocks_ = std::move(blocks);
    rows_ = std::move(rows);
    free_.clear();
}

TBatch BatchRows::toBatch() const {
    return TBatch(begin(), end());
}
