#include "image_library/grid/core/selection_map.h"

#include <algorithm>
#include <iterator>

namespace zandor::grid {

CellRange SelectionMap::Bounds() const {
    CellRange range;
    bool first = true;
    ForEach([&](CellId cell) {
        if (first) {
            range = {cell.row, cell.column, cell.row, cell.column};
            first = false;
            return;
        }
        range.min_row = std::min(range.min_row, cell.row);
        range.min_column = std::min(range.min_column, cell.column);
        range.max_row = std::max(range.max_row, cell.row);
        range.max_column = std::max(range.max_column, cell.column);
    });
    return range;
}

void SelectionMap::DropFrom(std::int32_t row_count, std::int32_t column_count) {
    for (auto it = cells_.begin(); it != cells_.end();) {
        CellId cell = FromKey(*it);
        it = (cell.row >= row_count || cell.column >= column_count) ? cells_.erase(it) : std::next(it);
    }
}

}  // namespace zandor::grid
