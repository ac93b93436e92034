// Keys and typed characters: the edit commands' shortcuts, moving the focus
// (pages included) and typing into a cell.
#include "image_library/grid/core/grid_controller.h"

#include <algorithm>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/number_edit_filter.h"

namespace zandor::grid {

std::uint32_t GridController::GetDialogCode(KeyState keys) const {
    // Arrows and characters are always wanted. Tab is wanted only when handle_tab is set and
    // control is up, so control+Tab goes to the dialog.
    std::uint32_t code = dialog_code::kWantArrows | dialog_code::kWantChars;
    if (Options().handle_tab && !keys.control) code |= dialog_code::kWantTab;
    return code;
}

// Moves up to step rows forward with extent.NextRow and stops at the last row whose successor is
// negative. A step of 0 or less returns row unchanged.
std::int32_t GridController::NextVisibleRowFrom(std::int32_t row, std::int32_t step) const {
    const GridExtent extent = Extent();
    std::int32_t r = row;
    for (std::int32_t i = 0; i < step; ++i) {
        const std::int32_t next = extent.NextRow(r);
        if (next < 0) break;
        r = next;
    }
    return r;
}

NavigationStep GridController::Step(CellId from, std::uint32_t k, KeyState keys, bool& handled) {
    // handled is set false only in the default case, for keys this does not map.
    handled = true;
    const GridExtent extent = Extent();
    switch (k) {
    case key::kLeft: return Navigate(extent, from, NavigationKey::kLeft);
    case key::kRight: return Navigate(extent, from, NavigationKey::kRight);
    case key::kUp: return Navigate(extent, from, NavigationKey::kUp);
    case key::kDown: return Navigate(extent, from, NavigationKey::kDown);
    case key::kTab: return Navigate(extent, from, keys.shift ? NavigationKey::kShiftTab : NavigationKey::kTab);
    case key::kHome: return Navigate(extent, from, keys.control ? NavigationKey::kControlHome : NavigationKey::kHome);
    case key::kEnd: return Navigate(extent, from, keys.control ? NavigationKey::kControlEnd : NavigationKey::kEnd);
    case key::kPrior:
    case key::kNext: {
        const bool down = k == key::kNext;
        // The page keys scroll first; the focus then follows by however far the view really moved.
        const std::int32_t before = GetScrollPos(Axis::kVertical);
        const CellId top_before = GetTopLeftNonFixedCell();
        Scroll(Axis::kVertical, down ? ScrollCommand::kPageDown : ScrollCommand::kPageUp);
        const CellId top_after = GetTopLeftNonFixedCell();
        NavigationStep step{from};
        if (GetScrollPos(Axis::kVertical) != before && top_before.row >= 0 && top_after.row >= 0) {
            // Move the focus by as many rows as the view moved.
            std::int32_t row = from.row + (top_after.row - top_before.row);
            // The row is clamped between the first scrolled row and the last row; the upper bound
            // is at least 0.
            row = std::clamp(row, extent.FirstScrolledRow(), std::max(extent.LastRow(), 0));
            while (row > 0 && GetRowHeight(row) == 0) row += down ? 1 : -1;
            if (row >= 0 && row < GetRowCount()) step.focus.row = row;
        } else {
            // When the view did not move, because it was already at that end, the focus jumps to
            // the last row or to the first scrolled row.
            const std::int32_t row = down ? extent.LastRow() : extent.FirstScrolledRow();
            if (row >= 0) step.focus.row = row;
        }
        return step;
    }
    default:
        handled = false;
        return NavigationStep{from};
    }
}

void GridController::MoveFocus(CellId next, bool extend, bool wrapped, std::uint32_t virtual_key) {
    (void)wrapped, (void)virtual_key;
    const CellId old = GetFocusCell();
    // Moving onto the current focus cell does nothing: no notification and no repaint.
    if (next == old) return;
    SetFocusCell(next);
    // Only outside any mouse mode is the selection rebuilt. A select mode is set just for SelectTo
    // and then restored, so the mouse state is unchanged afterwards.
    if (mouse_mode_ == MouseMode::kNothing) {
        ClearSelection();
        // When extending, the old anchor stays, so SelectTo spans from that anchor to the new
        // cell.
        if (!extend) SetSelectionAnchor(next);
        SendCellNotification(notify::kSelectionChanging, next.row, next.column);
        const MouseMode before = mouse_mode_;
        mouse_mode_ = Options().list_mode ? MouseMode::kSelectRows : MouseMode::kSelectCells;
        KeptSelection().Clear();
        SelectTo(next);
        mouse_mode_ = before;
        SendCellNotification(notify::kSelectionChanged, next.row, next.column);
    }
    EnsureVisible(next.row, next.column);
    Invalidate();
}

bool GridController::OnKeyDown(std::uint32_t k, KeyState keys) {
    // The edit shortcuts come before the focus check and always count as handled, whatever their
    // result. Control+Insert copies and Shift+Insert pastes.
    if (keys.control && (k == 'C' || k == key::kInsert)) return Copy(), true;
    if (keys.control && k == 'X') return Cut(), true;
    if ((keys.control && k == 'V') || (keys.shift && k == key::kInsert)) return Paste(), true;
    if (keys.control && k == 'A') return SelectAll(), true;
    if (k == key::kDelete) {
        // Delete is consumed even when the grid is not editable.
        if (Options().editable) ClearSelectedText();
        return true;
    }
    const CellId focus = GetFocusCell();
    // Without a focus cell, every key except Tab is claimed; Tab is left to the dialog.
    if (!IsValid(focus)) return k != key::kTab;
    if (k == key::kF2) {
        // F2 opens the editor on the focus cell, with the mouse marker as its first key.
        EditCell(focus.row, focus.column, Point{-1, -1}, kFirstKeyFromMouse);
        return true;
    }
    if (k == key::kTab && (!Options().handle_tab || keys.control)) return false;
    bool handled = false;
    const NavigationStep step = Step(focus, k, keys, handled);
    if (!handled) return false;
    // A step that leaves the grid returns false, so the host can move focus to the next control.
    if (step.to_dialog) return false;
    // Tab always starts a new anchor; the other keys extend the selection with shift held.
    MoveFocus(step.focus, keys.shift && k != key::kTab, step.wrapped, k);
    return true;
}

void GridController::OnCharacter(std::uint32_t character, KeyState keys, bool from_input_method) {
    // Characters typed with control down, or during any mouse mode, never start an edit.
    if (keys.control || mouse_mode_ != MouseMode::kNothing) return;
    if (character == key::kEscape) return;
    // A keyboard Tab is already handled by OnKeyDown when handle_tab is set. A Tab from an input
    // method still reaches the cell.
    if (!from_input_method && character == key::kTab && Options().handle_tab) return;
    const CellId focus = GetFocusCell();
    // The typed character becomes the editor's first key.
    if (IsValid(focus)) EditCell(focus.row, focus.column, Point{-1, -1}, character, false);
}
}  // namespace zandor::grid
