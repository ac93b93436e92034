// The heights of the rows (or widths of the columns) of a grid, with prefix
// sums kept in a Fenwick tree so that a position-to-index search, the start of
// an index and a resize each cost O(log n): a million rows scroll, paint and
// resize as fast as a hundred. A size of 0 hides its row or column.
#pragma once

#include <cstdint>
#include <vector>

namespace zandor::grid {

class AxisSizes {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(sizes_.size()); }
    std::int32_t Get(std::int32_t index) const { return sizes_[static_cast<std::size_t>(index)]; }
    void Set(std::int32_t index, std::int32_t size);
    // Grows with `size` for each new entry, or drops entries from the end.
    void Resize(std::int32_t count, std::int32_t size);
    void Clear();

    // Sum of the sizes of [0, index).
    std::int64_t Start(std::int32_t index) const;
    std::int64_t Sum(std::int32_t first, std::int32_t last_exclusive) const { return Start(last_exclusive) - Start(first); }
    std::int64_t Total() const { return Start(Count()); }
    // The smallest index i with Start(i) >= target (Count() when there is none).
    std::int32_t FirstStartingAtOrAfter(std::int64_t target) const;
    // The index whose span [Start(i), Start(i + 1)) holds `position` (Count() past the end);
    // zero-size entries hold no position.
    std::int32_t IndexAt(std::int64_t position) const;
    // The next and previous index of non-zero size (-1 when none).
    std::int32_t NextVisible(std::int32_t index) const;
    std::int32_t PreviousVisible(std::int32_t index) const;

private:
    void Rebuild() const;
    std::int32_t CountBelow(std::int64_t target) const;

    std::vector<std::int32_t> sizes_;
    // tree_[i] covers (i - lowbit(i), i]; rebuilt in O(n) after the count changes.
    mutable std::vector<std::int64_t> tree_;
    mutable bool stale_ = false;
};

}  // namespace zandor::grid
