// Helpers over cell blocks for the grid's interaction code.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {

// The block two corner cells span, whichever corner is which: (5,2) and (3,7) give rows 3..5 and
// columns 2..7.
inline CellRange RangeSpanning(CellId a, CellId b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
}
inline bool RangeContains(const CellRange& r, int row, int column) { return r.Contains(CellId{row, column}); }
// Only a valid block fits, so negative indices fail before the counts are checked.
inline bool RangeInside(const CellRange& r, int rows, int columns) {
    return r.IsValid() && r.max_row < rows && r.max_column < columns;
}
inline bool RangesIntersect(const CellRange& a, const CellRange& b) {
    return a.min_row <= b.max_row && b.min_row <= a.max_row && a.min_column <= b.max_column &&
           b.min_column <= a.max_column;
}
// The side lengths are multiplied in 64 bits, so large blocks are counted without an int product.
// An invalid block counts zero.
inline std::uint64_t RangeCellCount(const CellRange& r) {
    if (!r.IsValid()) return 0;
    return std::uint64_t(r.max_row - r.min_row + 1) * std::uint64_t(r.max_column - r.min_column + 1);
}

}  // namespace zandor::grid
