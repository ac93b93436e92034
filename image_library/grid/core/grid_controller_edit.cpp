// The edit protocol: starting an in-place edit, its end with the owner's
// answer, and moving on to the next cell with the key that ended it.
#include "image_library/grid/core/grid_controller.h"

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/number_edit_filter.h"

namespace zandor::grid {

namespace {

bool IsNavigationKey(std::uint32_t k) {
    return k == key::kTab || k == key::kPrior || k == key::kNext || k == key::kEnd || k == key::kHome ||
           k == key::kLeft || k == key::kUp || k == key::kRight || k == key::kDown;
}

}  // namespace

bool GridController::EditCell(std::int32_t row, std::int32_t column, Point point, std::uint32_t first_key,
                              bool from_navigation) {
    HideTitleTip();
    if (!CellEditable(row, column)) return false;
    CGridCellBase* cell = GetCell(row, column);
    if (CGridCell* stored = dynamic_cast<CGridCell*>(cell); stored && stored->GetEditKind() == EditKind::kNone)
        return false;
    EnsureVisible(row, column);
    Rect rect;
    if (!IsCellVisible(row, column) || !GetCellRect(row, column, rect)) return false;
    if (cell->IsEditing()) {
        first_key_from_navigation_ = from_navigation;
        return cell->Edit(row, column, rect, point, kInPlaceEditId, first_key);
    }
    if (SendCellNotification(notify::kBeginLabelEdit, row, column) < 0) return false;
    cell = GetCell(row, column);  // the owner may have changed it
    if (!cell) return false;
    first_key_from_navigation_ = from_navigation;
    editing_cell_ = {row, column};
    const bool opened = cell->Edit(row, column, rect, point, kInPlaceEditId, first_key);
    if (!opened) editing_cell_ = {};
    return opened;
}

bool GridController::ValidateEdit(std::int32_t row, std::int32_t column, std::string_view text) {
    CGridCellBase* cell = GetCell(row, column);
    return cell && cell->ValidateEdit(text);
}

void GridController::EndEditing() {
    if (!IsValid(editing_cell_)) return;
    const CellId cell = editing_cell_;
    if (CGridCellBase* c = GetCell(cell.row, cell.column); c && c->IsEditing()) c->EndEdit();
}

std::intptr_t GridController::SendVirtualEndEdit(std::int32_t row, std::int32_t column, std::string_view text) {
    DisplayInfoRecord record;
    record.header.code = static_cast<std::uint32_t>(notify::kEndLabelEdit);
    record.item.row = row;
    record.item.column = column;
    record.item.mask = kEndEditMask;
    record.item.text.assign(text);
    return SendNotification(record.header);
}

void GridController::OnEndEditCell(std::int32_t row, std::int32_t column, std::string_view text) {
    CGridCellBase* cell = GetCell(row, column);
    if (!cell) return;
    // The cell hears that editing ended on every way out, a failure included.
    struct TellCell {
        GridController& grid;
        std::int32_t row, column;
        ~TellCell() {
            if (CGridCellBase* c = grid.GetCell(row, column)) c->OnEndEdit();
        }
    } tell_cell{*this, row, column};
    const std::string old(cell->GetText());
    if (text == old) return;
    if (IsVirtualMode()) {
        // The scratch cell is refilled from the owner on every read: the text
        // reaches the owner only in the record, which it keeps or refuses.
        const bool valid = ValidateEdit(row, column, text);
        const std::intptr_t answer = valid ? SendVirtualEndEdit(row, column, text) : -1;
        if (valid && answer >= 0) SetModified(true, row, column);
        InvalidateCell(row, column);
        return;
    }
    cell->SetText(text);
    bool keep = false;
    try {
        const bool valid = ValidateEdit(row, column, text);
        keep = valid && SendCellNotification(notify::kEndLabelEdit, row, column) >= 0;
    } catch (...) {
        // A failure half-way keeps the old text. The cell's buffer already had
        // room for it, so putting it back needs no memory.
        if (CGridCellBase* again = GetCell(row, column)) again->SetText(old);
        throw;
    }
    cell = GetCell(row, column);  // the owner may have replaced it
    if (!cell) return;
    if (keep)
        SetModified(true, row, column);
    else
        cell->SetText(old);
    InvalidateCell(row, column);
}

void GridController::OnEndInPlaceEdit(std::int32_t row, std::int32_t column, std::string_view text,
                                      std::uint32_t last_key, KeyState keys) {
    if (ending_edit_) return;
    ending_edit_ = true;
    editing_cell_ = {};
    // The guard is lowered on every way out, a failure included.
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{ending_edit_};
    OnEndEditCell(row, column, text);
    ending_edit_ = false;
    if (!IsNavigationKey(last_key) || !IsValid(row, column)) return;
    // Moving on keeps editing: the next cell opens with the same key.
    bool handled = false;
    const NavigationStep step = Step({row, column}, last_key, keys, handled);
    if (!handled || step.to_dialog || step.focus == CellId{row, column}) return;
    MoveFocus(step.focus, false, step.wrapped, last_key);
    EditCell(step.focus.row, step.focus.column, Point{-1, -1}, last_key, true);
}
}  // namespace zandor::grid
