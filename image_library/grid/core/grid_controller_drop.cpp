// The grid as a drop target of text: the highlighted cell and the drop.
#include "image_library/grid/core/grid_controller.h"

#include "image_library/grid/core/grid_cell.h"

namespace zandor::grid {

// cell is always set from the point, even when the result is false. Fixed cells, cells outside the
// grid and cells that cannot be edited are refused.
bool GridController::DropCellAt(Point point, CellId& cell) {
    cell = GetCellFromPoint(point);
    return IsValid(cell) && cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount() &&
           CellEditable(cell.row, cell.column);
}

void GridController::SetDropHighlight(CellId cell) {
    // The same cell again causes no state change and no repaint.
    if (cell == drop_cell_) return;
    auto set = [this](CellId c, bool on) {
        if (!IsValid(c) || IsVirtualMode()) return;
        if (CGridCellBase* stored = GetCell(c.row, c.column)) {
            // Only the drop bit is cleared; the cell's other state bits are kept.
            const std::uint32_t state = stored->GetState() & ~static_cast<std::uint32_t>(kStateDropHighlighted);
            stored->SetState(on ? state | kStateDropHighlighted : state);
            InvalidateCell(c.row, c.column);
        }
    };
    set(drop_cell_, false);
    // The old cell is turned off before the new one is lit. An empty CellId therefore just removes
    // the highlight.
    drop_cell_ = cell;
    set(drop_cell_, true);
    // The repaint happens at once, so the highlight follows the pointer during the drag.
    UpdateNow();
}

DropEffect GridController::OnDragEnter(Point point, KeyState keys, bool has_text) {
    return OnDragOver(point, keys, has_text);
}

DropEffect GridController::OnDragOver(Point point, KeyState keys, bool has_text) {
    CellId cell;
    if (!has_text || !Options().editable || IsVirtualMode() || !DropCellAt(point, cell)) {
        SetDropHighlight({});
        return DropEffect::kNone;
    }
    SetDropHighlight(cell);
    // Holding control asks for a copy; otherwise the drop is a move.
    return keys.control ? DropEffect::kCopy : DropEffect::kMove;
}

void GridController::OnDragLeave() { SetDropHighlight({}); }

bool GridController::OnDrop(Point point, const char* data, std::size_t size) {
    SetDropHighlight({});
    CellId cell;
    if (!Options().editable || !DropCellAt(point, cell)) return false;
    // A drop onto our own running drag: remember what it writes, the move keeps it.
    self_drop_pending_ = mouse_mode_ == MouseMode::kDragging;
    const bool pasted = PasteText(data, size, cell, true);
    // self_drop_ is set only for a paste that succeeded. The drag code in OnMouseMove reads it
    // after RunDragDrop returns.
    if (self_drop_pending_ && pasted) self_drop_ = true;
    self_drop_pending_ = false;
    return pasted;
}
}  // namespace zandor::grid
