// Sorting the rows by a column.
#include "image_library/grid/core/grid_controller.h"

#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "support/core/guarded_call.h"

namespace zandor::grid {

int GridController::CompareTexts(const CGridCellBase* a, const CGridCellBase* b, std::intptr_t) {
    if (!a || !b) return 0;
    return CompareCellTexts(a->GetText(), b->GetText());
}

bool GridController::SortItems(std::int32_t column, bool ascending, std::intptr_t parameter) {
    return SortItems(GetCompareFunction() ? GetCompareFunction() : &CompareTexts, column, ascending, parameter);
}

bool GridController::SortItems(CellCompare compare, std::int32_t column, bool ascending, std::intptr_t parameter) {
    if (column < 0 || column >= GetColumnCount() || !compare) return false;
    // The new order is made in full before any row moves: out of memory leaves
    // the rows where they were and reports a failed sort.
    return support::GuardedCall(false, [&] { return SortRows(compare, column, ascending, parameter); });
}

bool GridController::SortRows(CellCompare compare, std::int32_t column, bool ascending, std::intptr_t parameter) {
    const std::int32_t old_column = GetSortColumn();
    SetSortColumn(column);
    SetSortAscending(ascending);
    if (old_column >= 0 && old_column < GetColumnCount()) InvalidateCell(0, old_column);
    InvalidateCell(0, column);
    ClearSelection();
    SetFocusCell({});
    // A virtual grid's rows are the owner's: it sorts them itself from the mark.
    if (IsVirtualMode()) {
        Invalidate();
        return true;
    }
    const std::int32_t first = GetFixedRowCount(), last = GetRowCount() - 1;
    if (last - first < 1) return true;
    const std::vector<int> order = StableRowOrder(
        first, last,
        [&](int a, int b) { return compare(GetCell(a, column), GetCell(b, column), parameter); }, ascending);
    ReorderRows(first, order);
    Invalidate();
    return true;
}
}  // namespace zandor::grid
