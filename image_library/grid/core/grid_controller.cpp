// What the controller's rooms share: the grid's extent for navigation, whether a
// cell takes edits, hits on a cell's text, and the selection from the anchor as
// the mouse mode says.
#include "image_library/grid/core/grid_controller.h"

#include <algorithm>

#include "image_library/grid/core/grid_cell.h"

namespace zandor::grid {

GridExtent GridController::Extent() const {
    return {GetRowCount(), GetColumnCount(), GetFixedRowCount(), GetFixedColumnCount(),
            [this](int r) { return GetRowHeight(r) > 0; }, [this](int c) { return GetColumnWidth(c) > 0; }};
}

bool GridController::CellEditable(std::int32_t row, std::int32_t column) {
    if (!Options().editable || !IsValid(row, column)) return false;
    CGridCellBase* cell = GetCell(row, column);
    return cell && !cell->IsReadOnly();
}

bool GridController::IsTextHit(CellId cell, Point point) {
    Rect rect;
    if (!GetCellRect(cell.row, cell.column, rect)) return false;
    CGridCellBase* c = GetCell(cell.row, cell.column);
    if (!c) return false;
    Rect text = rect;
    c->GetTextRect(text);
    return point.x >= text.left && point.x <= text.right && point.y >= text.top && point.y <= text.bottom;
}

void GridController::SelectBlock(const CellRange& range) {
    if (!Options().selection_allowed) return;
    SetSelectedRange(range, true);
}

// Extends the selection from the anchor to `cell` as the mouse mode says.
void GridController::SelectTo(CellId cell) {
    if (!IsValid(cell)) return;
    const std::int32_t rows = GetRowCount(), columns = GetColumnCount();
    const std::int32_t fixed_rows = GetFixedRowCount(), fixed_columns = GetFixedColumnCount();
    CellId anchor = GetSelectionAnchor();
    if (!IsValid(anchor)) anchor = cell;
    switch (mouse_mode_) {
    case MouseMode::kSelectAll:
        SelectBlock({fixed_rows, fixed_columns, rows - 1, columns - 1});
        break;
    case MouseMode::kSelectColumns:
        SelectBlock({fixed_rows, std::max(fixed_columns, std::min(anchor.column, cell.column)), rows - 1,
                     std::max(anchor.column, cell.column)});
        break;
    case MouseMode::kSelectRows:
        SelectBlock({std::max(fixed_rows, std::min(anchor.row, cell.row)), fixed_columns,
                     std::max(anchor.row, cell.row), columns - 1});
        break;
    default: {
        // A block never reaches into the fixed rows or columns.
        CellRange r = RangeSpanning(anchor, cell);
        r.min_row = std::max(r.min_row, fixed_rows);
        r.min_column = std::max(r.min_column, fixed_columns);
        SelectBlock(r);
    }
    }
}

void GridController::BeforeScroll() {
    EndEditing();
    HideTitleTip();
}

}  // namespace zandor::grid
