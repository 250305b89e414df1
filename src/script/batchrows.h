#pragma once
#include "script/batchitem.h"

#include <cstddef>
#include <iterator>
#include <vector>

// The items of a batch in row order. An item keeps its place in memory from the time it is put
// in until it is taken out: inserting, removing or moving a row shifts pointers, never items, so
// an edit of one row of a long batch costs little, and a reference to an item stays good while
// other rows change.
class BatchRows {
  public:
    // Walks the items in row order.
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TBatchItem;
        using difference_type = std::ptrdiff_t;
        using pointer = const TBatchItem*;
        using reference = const TBatchItem&;

        const_iterator() = default;
        reference operator*() const { return **at_; }
        pointer operator->() const { return *at_; }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return a.at_ - b.at_;
        }
        auto operator<=>(const const_iterator&) const = default;

      private:
        friend class BatchRows;
        using Place = std::vector<TBatchItem*>::const_iterator;
        explicit const_iterator(Place at) : at_(at) {}
        Place at_{};
    };

    BatchRows() = default;
    BatchRows(BatchRows&&) = default;
    BatchRows& operator=(BatchRows&&) = default;
    // Copying a batch is spelled out (see toBatch), never done by accident.
    BatchRows(const BatchRows&) = delete;
    BatchRows& operator=(const BatchRows&) = delete;

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const TBatchItem& operator[](std::size_t row) const { return *rows_[row]; }
    TBatchItem& operator[](std::size_t row) { return *rows_[row]; }
    // Raises std::out_of_range for a row that is not there.
    const TBatchItem& at(std::size_t row) const { return *rows_.at(row); }
    const_iterator begin() const { return const_iterator(rows_.begin()); }
    const_iterator end() const { return const_iterator(rows_.end()); }

    // Rows must be in range (row <= size() for insert, row < size() otherwise, before <= size()).
    void insert(std::size_t row, TBatchItem item);
    void erase(std::size_t row);
    // Puts `row` just in front of `before`, numbered before the move.
    void move(std::size_t row, std::size_t before);
    // The items become these, kept where they are.
    void assign(TBatch items);

    // A copy of the items in row order.
    TBatch toBatch() const;

  private:
    TBatchItem* freeSlot();

    // Where the items live. A block never grows past the capacity it was made with, so its
    // items never move; the first block is the batch as it was assigned.
    std::vector<TBatch> blocks_;
    std::vector<TBatchItem*> rows_;
    // Slots of removed items, emptied, for the next inserts.
    std::vector<TBatchItem*> free_;
};
