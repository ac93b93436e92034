#include "image_library/grid/core/grid_controller.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_platform.h"
#include "image_library/grid/core/number_edit_filter.h"

namespace zandor::grid {

namespace {

bool IsNavigationKey(std::uint32_t k) {
    return k == key::kTab || k == key::kPrior || k == key::kNext || k == key::kEnd || k == key::kHome ||
           k == key::kLeft || k == key::kUp || k == key::kRight || k == key::kDown;
}

}  // namespace

// --- helpers ---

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

// --- mouse ---

bool GridController::OverDivide(Axis axis, Point point) const {
    const bool columns = axis == Axis::kHorizontal;
    if (columns ? !Options().column_resize : !Options().row_resize) return false;
    // Column borders count in the fixed rows, row borders in the fixed columns.
    if (columns ? point.y >= GetFixedRowHeight() : point.x >= GetFixedColumnWidth()) return false;
    const CellId cell = GetCellFromPoint(point);
    Rect rect;
    if (IsValid(cell) && GetCellRect(cell.row, cell.column, rect)) {
        const std::int32_t at = columns ? point.x : point.y;
        const std::int32_t start = columns ? rect.left : rect.top, end = (columns ? rect.right : rect.bottom) + 1;
        return at - start < Options().resize_tolerance || end - at <= Options().resize_tolerance;
    }
    // Past the last cell: the end of the last row or column still counts.
    const std::int64_t total = columns ? GetVirtualWidth() : GetVirtualHeight();
    const std::int64_t fixed = columns ? GetFixedColumnWidth() : GetFixedRowHeight();
    const std::int64_t scrolled = total - fixed - GetScrollPos(axis);
    const std::int64_t end = fixed + scrolled;
    const std::int32_t at = columns ? point.x : point.y;
    return at >= end && at - end < Options().resize_tolerance;
}

// The row or column a press on a border resizes: the one under the pointer, or
// the one before it when the pointer is on its left (top) edge; hidden ones are
// passed over unless resizing reaches them.
CellId GridController::ResizeTarget(Axis axis, Point point) const {
    const bool columns = axis == Axis::kHorizontal;
    const std::int32_t count = columns ? GetColumnCount() : GetRowCount();
    const AxisSizes& sizes = columns ? ColumnWidths() : RowHeights();
    CellId cell = GetCellFromPoint(point);
    std::int32_t index = columns ? cell.column : cell.row;
    const std::int32_t at = columns ? point.x : point.y;
    if (index < 0) {
        index = count - 1;  // past the end: the last one
    } else {
        Rect rect;
        GetCellRect(cell.row, cell.column, rect);
        const std::int32_t start = columns ? rect.left : rect.top;
        const bool last_narrow = index == count - 1 && sizes.Get(index) < Options().resize_tolerance;
        if (at - start < Options().resize_tolerance && index > 0 && !last_narrow) --index;
    }
    if (!Options().resize_hidden)
        while (index > 0 && sizes.Get(index) == 0) --index;
    return columns ? CellId{cell.row, index} : CellId{index, cell.column};
}

void GridController::UpdateHoverMode(Point point) {
    if (OverDivide(Axis::kHorizontal, point)) {
        if (mouse_mode_ != MouseMode::kOverColumnDivide) ShowCursor(CursorShape::kSizeColumns);
        mouse_mode_ = MouseMode::kOverColumnDivide;
    } else if (OverDivide(Axis::kVertical, point)) {
        if (mouse_mode_ != MouseMode::kOverRowDivide) ShowCursor(CursorShape::kSizeRows);
        mouse_mode_ = MouseMode::kOverRowDivide;
    } else if (mouse_mode_ != MouseMode::kNothing) {
        ShowCursor(CursorShape::kArrow);
        mouse_mode_ = MouseMode::kNothing;
    }
}

void GridController::OnLeftButtonDown(Point point, KeyState keys) {
    TakeFocus();
    down_point_ = last_point_ = point;
    left_button_down_ = true;
    down_cell_ = GetCellFromPoint(point);
    if (!IsValid(down_cell_)) return;

    if (!keys.shift)
        SetSelectionAnchor(down_cell_);
    else if (!IsValid(GetSelectionAnchor()))
        SetSelectionAnchor(GetFocusCell());
    EndEditing();
    if (CGridCellBase* cell = GetCell(down_cell_.row, down_cell_.column)) cell->OnClickDown(point);

    const bool fixed = down_cell_.row < GetFixedRowCount() || down_cell_.column < GetFixedColumnCount();
    if (down_cell_ == GetFocusCell() && !keys.control && IsTextHit(down_cell_, point) &&
        CellEditable(down_cell_.row, down_cell_.column)) {
        mouse_mode_ = MouseMode::kPrepareEdit;
        return;
    }
    if (IsCellSelected(down_cell_.row, down_cell_.column)) {
        SetFocusCell(down_cell_);
        if (keys.control) {
            // A control-click on a selected cell takes it (its row in list mode) out of the selection.
            SendCellNotification(notify::kSelectionChanging, down_cell_.row, down_cell_.column);
            if (Options().list_mode) {
                for (std::int32_t c = 0; c < GetColumnCount(); ++c) SelectCell({down_cell_.row, c}, false);
            } else {
                SelectCell(down_cell_, false);
            }
            SendCellNotification(notify::kSelectionChanged, down_cell_.row, down_cell_.column);
            return;
        }
        if (Options().drag_and_drop) mouse_mode_ = MouseMode::kPrepareDrag;
    } else if (mouse_mode_ != MouseMode::kOverColumnDivide && mouse_mode_ != MouseMode::kOverRowDivide) {
        SetFocusCell(fixed ? CellId{} : down_cell_);
    }

    SetMouseCapture(true);
    if (mouse_mode_ == MouseMode::kNothing) UpdateHoverMode(point);

    if (mouse_mode_ == MouseMode::kOverColumnDivide || mouse_mode_ == MouseMode::kOverRowDivide) {
        const Axis axis = mouse_mode_ == MouseMode::kOverColumnDivide ? Axis::kHorizontal : Axis::kVertical;
        mouse_mode_ = axis == Axis::kHorizontal ? MouseMode::kSizingColumn : MouseMode::kSizingRow;
        resize_cell_ = ResizeTarget(axis, point);
        line_at_ = axis == Axis::kHorizontal ? point.x : point.y;
        InvertTrackingLine(axis, line_at_);
        // The pointer stays right of (below) the resized column's (row's) start.
        Rect start;
        const CellId origin = axis == Axis::kHorizontal ? CellId{0, resize_cell_.column} : CellId{resize_cell_.row, 0};
        Rect clip{0, 0, GetViewport().client.width, GetViewport().client.height};
        if (GetCellRect(origin.row, origin.column, start)) {
            if (axis == Axis::kHorizontal)
                clip.left = start.left + 1;
            else
                clip.top = start.top + 1;
        }
        ClipCursor(&clip);
        return;
    }
    if (mouse_mode_ == MouseMode::kPrepareDrag) return;

    SendCellNotification(notify::kSelectionChanging, down_cell_.row, down_cell_.column);
    KeptSelection().Clear();
    if (keys.control) KeptSelection() = Selection();
    if (down_cell_.row < GetFixedRowCount()) {
        OnFixedRowClick(down_cell_);
    } else if (down_cell_.column < GetFixedColumnCount()) {
        OnFixedColumnClick(down_cell_);
    } else {
        mouse_mode_ = Options().list_mode ? MouseMode::kSelectRows : MouseMode::kSelectCells;
        SelectTo(down_cell_);
        SetAutoScrollTimer(true);
        timer_running_ = true;
    }
}

void GridController::OnFixedRowClick(CellId cell) {
    if (Options().header_sort && cell.column >= GetFixedColumnCount()) {
        ShowCursor(CursorShape::kWait);
        const bool ascending = !(cell.column == GetSortColumn() && GetSortAscending());
        SortItems(cell.column, ascending);
        ShowCursor(CursorShape::kArrow);
        Invalidate();
    }
    if (Options().fixed_row_selection) {
        mouse_mode_ = cell.column < GetFixedColumnCount() ? MouseMode::kSelectAll : MouseMode::kSelectColumns;
        SelectTo(cell);
    }
}

void GridController::OnFixedColumnClick(CellId cell) {
    if (!Options().fixed_column_selection) return;
    mouse_mode_ = cell.row < GetFixedRowCount() ? MouseMode::kSelectAll : MouseMode::kSelectRows;
    SelectTo(cell);
}

void GridController::OnMouseMove(Point point, KeyState keys) {
    (void)keys;
    if (!left_button_down_) {
        UpdateHoverMode(point);
        if (mouse_mode_ == MouseMode::kNothing && Options().title_tips) {
            const CellId cell = GetCellFromPoint(point);
            Rect cell_rect, tip_rect;
            std::string text;
            if (IsValid(cell) && TitleTipFor(cell, cell_rect, tip_rect, text))
                ShowTitleTip(cell, cell_rect, tip_rect, text);
        }
        last_point_ = point;
        return;
    }
    switch (mouse_mode_) {
    case MouseMode::kSelectAll:
    case MouseMode::kSelectColumns:
    case MouseMode::kSelectRows:
    case MouseMode::kSelectCells: {
        const CellId cell = GetCellFromPoint(point);
        if (IsValid(cell) && !(cell == GetFocusCell())) {
            SelectTo(cell);
            if (cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount()) SetFocusCell(cell);
        }
        break;
    }
    case MouseMode::kSizingColumn:
    case MouseMode::kSizingRow: {
        const Axis axis = mouse_mode_ == MouseMode::kSizingColumn ? Axis::kHorizontal : Axis::kVertical;
        InvertTrackingLine(axis, line_at_);
        line_at_ = axis == Axis::kHorizontal ? point.x : point.y;
        InvertTrackingLine(axis, line_at_);
        break;
    }
    case MouseMode::kPrepareEdit:
    case MouseMode::kPrepareDrag:
        if (!(point == down_point_) && Options().drag_and_drop && IsCellSelected(down_cell_.row, down_cell_.column)) {
            mouse_mode_ = MouseMode::kPrepareDrag;
            SendCellNotification(notify::kBeginDrag, down_cell_.row, down_cell_.column);
            SetMouseCapture(false);
            mouse_mode_ = MouseMode::kDragging;
            const std::string text = BuildSelectionText();
            // The cells dragged from: a drop may change the selection before the move clears them.
            const SelectionMap source = Selection();
            self_drop_ = false;
            const DropEffect effect = RunDragDrop(text);
            if (effect == DropEffect::kMove && Options().editable && !IsVirtualMode()) {
                source.ForEach([&](CellId c) {
                    // What a drop onto this very grid just wrote stays.
                    if (self_drop_ && self_drop_range_.Contains(c) && GetRowHeight(c.row) > 0 &&
                        GetColumnWidth(c.column) > 0 && CellEditable(c.row, c.column))
                        return;
                    if (CellEditable(c.row, c.column)) WriteCellText(c.row, c.column, "");
                });
                Invalidate();
            }
            self_drop_ = false;
            mouse_mode_ = MouseMode::kNothing;
            left_button_down_ = false;
        }
        break;
    default:
        break;
    }
    last_point_ = point;
}

void GridController::OnLeftButtonUp(Point point, KeyState keys) {
    (void)keys;
    // A release after a double click has no press of its own: no selection change to report.
    const bool pressed = left_button_down_;
    left_button_down_ = false;
    ClipCursor(nullptr);
    if (timer_running_) SetAutoScrollTimer(false), timer_running_ = false;

    const CellId cell = down_cell_;
    switch (mouse_mode_) {
    case MouseMode::kPrepareEdit:
        EditCell(GetFocusCell().row, GetFocusCell().column, point, kFirstKeyFromMouse);
        break;
    case MouseMode::kPrepareDrag:
        if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnClick(point);
        SendCellNotification(notify::kClick, cell.row, cell.column);
        SendCellNotification(notify::kSelectionChanging, cell.row, cell.column);
        ClearSelection();
        SendCellNotification(notify::kSelectionChanged, cell.row, cell.column);
        break;
    case MouseMode::kSizingColumn:
    case MouseMode::kSizingRow: {
        const bool columns = mouse_mode_ == MouseMode::kSizingColumn;
        InvertTrackingLine(columns ? Axis::kHorizontal : Axis::kVertical, line_at_);
        line_at_ = -1;
        if (!(point == down_point_)) {
            Point origin;
            const std::int32_t index = columns ? resize_cell_.column : resize_cell_.row;
            if (index >= 0 && GetCellOrigin(columns ? 0 : index, columns ? index : 0, origin)) {
                const std::int32_t floor = Options().resize_to_zero ? 0 : 1;
                const std::int32_t size = std::max(floor, columns ? point.x - origin.x : point.y - origin.y);
                if (columns)
                    SetColumnWidth(index, size);
                else
                    SetRowHeight(index, size);
                ResetScrollBars();
                Invalidate();
                UpdateNow();
            }
        }
        break;
    }
    default:
        if (IsValid(cell)) {
            if (pressed) SendCellNotification(notify::kSelectionChanged, cell.row, cell.column);
            if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnClick(point);
            SendCellNotification(notify::kClick, cell.row, cell.column);
        }
        break;
    }
    mouse_mode_ = MouseMode::kNothing;
    // Released last: the window reports the capture's loss, which must find the grid idle.
    SetMouseCapture(false);
    ShowCursor(CursorShape::kArrow);
    if (IsValid(cell)) PostCommandToOwner();
}

void GridController::OnLeftButtonDoubleClick(Point point, KeyState keys) {
    (void)keys;
    const CellId cell = GetCellFromPoint(point);
    if (mouse_mode_ == MouseMode::kOverColumnDivide) {
        const CellId target = ResizeTarget(Axis::kHorizontal, point);
        std::int32_t column = target.column;
        // The column left of the border, passing over hidden ones.
        while (column > 0 && GetColumnWidth(column) == 0) --column;
        if (column >= 0) AutoSizeColumn(column, Options().auto_size_scope);
        Invalidate();
    } else if (mouse_mode_ == MouseMode::kOverRowDivide) {
        const CellId target = ResizeTarget(Axis::kVertical, point);
        std::int32_t row = target.row;
        while (row > 0 && GetRowHeight(row) == 0) --row;
        if (row >= 0) AutoSizeRow(row, Options().auto_size_scope);
        Invalidate();
    } else if (mouse_mode_ == MouseMode::kNothing && IsValid(cell) && cell.row >= GetFixedRowCount() &&
               cell.column >= GetFixedColumnCount()) {
        if (Options().list_mode || IsTextHit(cell, point)) EditCell(cell.row, cell.column, point, kFirstKeyFromMouse);
    }
    if (IsValid(cell)) {
        if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnDoubleClick(point);
        SendCellNotification(notify::kDoubleClick, cell.row, cell.column);
    }
}

void GridController::OnRightButtonUp(Point point) {
    const CellId cell = GetCellFromPoint(point);
    if (IsValid(cell))
        if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnRightClick(point);
    SendCellNotification(notify::kRightClick, IsValid(cell) ? cell.row : -1, IsValid(cell) ? cell.column : -1);
}

void GridController::OnAutoScrollTimer(Point pointer) {
    if (!left_button_down_) {
        SetAutoScrollTimer(false), timer_running_ = false;
        return;
    }
    const Size client = GetViewport().client;
    Point clamped = pointer;
    KeyState shift{true, false};
    if (pointer.y >= client.height) {
        Scroll(Axis::kVertical, ScrollCommand::kLineDown);
        clamped.y = client.height - 1;
    } else if (pointer.y < GetFixedRowHeight()) {
        Scroll(Axis::kVertical, ScrollCommand::kLineUp);
        clamped.y = static_cast<std::int32_t>(GetFixedRowHeight());
    }
    if (pointer.x >= client.width) {
        Scroll(Axis::kHorizontal, ScrollCommand::kLineDown);
        clamped.x = client.width - 1;
    } else if (pointer.x < GetFixedColumnWidth()) {
        Scroll(Axis::kHorizontal, ScrollCommand::kLineUp);
        clamped.x = static_cast<std::int32_t>(GetFixedColumnWidth());
    }
    (void)shift;
    const CellId cell = GetCellFromPoint(clamped);
    if (IsValid(cell) && mouse_mode_ >= MouseMode::kSelectAll && mouse_mode_ <= MouseMode::kSelectCells) {
        SelectTo(cell);
        if (cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount()) SetFocusCell(cell);
    }
}

void GridController::OnCaptureLost() {
    if (timer_running_) SetAutoScrollTimer(false), timer_running_ = false;
    if (mouse_mode_ == MouseMode::kSizingColumn || mouse_mode_ == MouseMode::kSizingRow) {
        // The resize is cancelled: its line goes and the pointer is free again.
        InvertTrackingLine(mouse_mode_ == MouseMode::kSizingColumn ? Axis::kHorizontal : Axis::kVertical, line_at_);
        line_at_ = -1;
        ClipCursor(nullptr);
        mouse_mode_ = MouseMode::kNothing;
        left_button_down_ = false;
        ShowCursor(CursorShape::kArrow);
    } else if (mouse_mode_ == MouseMode::kDragging || mouse_mode_ == MouseMode::kPrepareDrag) {
        mouse_mode_ = MouseMode::kNothing;
    }
}

void GridController::BeforeScroll() {
    EndEditing();
    HideTitleTip();
}

// --- keys ---

std::uint32_t GridController::GetDialogCode(KeyState keys) const {
    std::uint32_t code = dialog_code::kWantArrows | dialog_code::kWantChars;
    if (Options().handle_tab && !keys.control) code |= dialog_code::kWantTab;
    return code;
}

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
        const std::int32_t before = GetScrollPos(Axis::kVertical);
        const CellId top_before = GetTopLeftNonFixedCell();
        Scroll(Axis::kVertical, down ? ScrollCommand::kPageDown : ScrollCommand::kPageUp);
        const CellId top_after = GetTopLeftNonFixedCell();
        NavigationStep step{from};
        if (GetScrollPos(Axis::kVertical) != before && top_before.row >= 0 && top_after.row >= 0) {
            // Move the focus by as many rows as the view moved.
            std::int32_t row = from.row + (top_after.row - top_before.row);
            row = std::clamp(row, extent.FirstScrolledRow(), std::max(extent.LastRow(), 0));
            while (row > 0 && GetRowHeight(row) == 0) row += down ? 1 : -1;
            if (row >= 0 && row < GetRowCount()) step.focus.row = row;
        } else {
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
    if (next == old) return;
    SetFocusCell(next);
    if (mouse_mode_ == MouseMode::kNothing) {
        ClearSelection();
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
    if (keys.control && (k == 'C' || k == key::kInsert)) return Copy(), true;
    if (keys.control && k == 'X') return Cut(), true;
    if ((keys.control && k == 'V') || (keys.shift && k == key::kInsert)) return Paste(), true;
    if (keys.control && k == 'A') return SelectAll(), true;
    if (k == key::kDelete) {
        if (Options().editable) ClearSelectedText();
        return true;
    }
    const CellId focus = GetFocusCell();
    if (!IsValid(focus)) return k != key::kTab;
    if (k == key::kF2) {
        EditCell(focus.row, focus.column, Point{-1, -1}, kFirstKeyFromMouse);
        return true;
    }
    if (k == key::kTab && (!Options().handle_tab || keys.control)) return false;
    bool handled = false;
    const NavigationStep step = Step(focus, k, keys, handled);
    if (!handled) return false;
    if (step.to_dialog) return false;
    // Tab always starts a new anchor; the other keys extend the selection with shift held.
    MoveFocus(step.focus, keys.shift && k != key::kTab, step.wrapped, k);
    return true;
}

void GridController::OnCharacter(std::uint32_t character, KeyState keys, bool from_input_method) {
    if (keys.control || mouse_mode_ != MouseMode::kNothing) return;
    if (character == key::kEscape) return;
    if (!from_input_method && character == key::kTab && Options().handle_tab) return;
    const CellId focus = GetFocusCell();
    if (IsValid(focus)) EditCell(focus.row, focus.column, Point{-1, -1}, character, false);
}

// --- editing ---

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

void GridController::OnEndInPlaceEdit(std::int32_t row, std::int32_t column, std::string_view text,
                                      std::uint32_t last_key, KeyState keys) {
    if (ending_edit_) return;
    ending_edit_ = true;
    editing_cell_ = {};
    if (CGridCellBase* cell = GetCell(row, column)) {
        const std::string old(cell->GetText());
        if (text != old) {
            cell->SetText(text);
            const bool valid = ValidateEdit(row, column, text);
            const std::intptr_t answer = SendCellNotification(notify::kEndLabelEdit, row, column);
            cell = GetCell(row, column);
            if (cell) {
                if (valid && answer >= 0) {
                    SetModified(true, row, column);
                } else {
                    cell->SetText(old);
                }
                InvalidateCell(row, column);
            }
        }
        if (cell) cell->OnEndEdit();
    }
    ending_edit_ = false;
    if (!IsNavigationKey(last_key) || !IsValid(row, column)) return;
    // Moving on keeps editing: the next cell opens with the same key.
    bool handled = false;
    const NavigationStep step = Step({row, column}, last_key, keys, handled);
    if (!handled || step.to_dialog || step.focus == CellId{row, column}) return;
    MoveFocus(step.focus, false, step.wrapped, last_key);
    EditCell(step.focus.row, step.focus.column, Point{-1, -1}, last_key, true);
}

// --- sorting ---

int GridController::CompareTexts(const CGridCellBase* a, const CGridCellBase* b, std::intptr_t) {
    if (!a || !b) return 0;
    return CompareCellTexts(a->GetText(), b->GetText());
}

bool GridController::SortItems(std::int32_t column, bool ascending, std::intptr_t parameter) {
    return SortItems(GetCompareFunction() ? GetCompareFunction() : &CompareTexts, column, ascending, parameter);
}

bool GridController::SortItems(CellCompare compare, std::int32_t column, bool ascending, std::intptr_t parameter) {
    if (column < 0 || column >= GetColumnCount() || !compare) return false;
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

// --- clipboard and commands ---

std::string GridController::BuildSelectionText() {
    const CellRange range = GetSelectedRange();
    if (!IsValid(range)) return {};
    SendCacheHint(range);
    const ClipboardSource source{[this](int r) { return GetRowHeight(r) > 0; },
                                 [this](int c) { return GetColumnWidth(c) > 0; },
                                 [this](int r, int c) -> const char* {
                                     if (!IsCellSelected(r, c)) return nullptr;
                                     CGridCellBase* cell = GetCell(r, c);
                                     if (!cell) return "";
                                     scratch_text_.assign(cell->GetText());
                                     return scratch_text_.c_str();
                                 }};
    std::string text = BuildClipboardText(range, source);
    SendCacheHint(CellRange{});
    return text;
}

bool GridController::Copy() {
    if (!IsValid(GetSelectedRange())) return false;
    return PutTextOnClipboard(BuildSelectionText());
}

bool GridController::Cut() {
    if (!Options().editable || IsVirtualMode()) return false;
    // The cells are cleared only when their text is safely on the clipboard.
    if (!Copy()) return false;
    return ClearSelectedText();
}

bool GridController::ClearSelectedText() {
    if (IsVirtualMode()) return false;
    const CellRange range = GetSelectedRange();
    if (!IsValid(range)) return true;
    for (std::int32_t r = range.min_row; r <= range.max_row; ++r)
        for (std::int32_t c = range.min_column; c <= range.max_column; ++c)
            if (IsCellSelected(r, c) && CellEditable(r, c)) WriteCellText(r, c, "");
    Invalidate();
    return true;
}

bool GridController::WriteCellText(std::int32_t row, std::int32_t column, const std::string& text) {
    CGridCellBase* cell = GetCell(row, column);
    if (!cell) return false;
    if (cell->GetText() == text) return true;
    cell->SetText(text);
    SetModified(true, row, column);
    InvalidateCell(row, column);
    return true;
}

bool GridController::PasteText(const char* data, std::size_t size, CellId at, bool select_pasted) {
    if (IsVirtualMode() || !IsValid(at) || !CellEditable(at.row, at.column)) return false;
    const ClipboardLines lines = ParseClipboardText(data, size);
    const PasteTarget target{GetRowCount(), GetColumnCount(), [this](int r) { return GetRowHeight(r) > 0; },
                             [this](int c) { return GetColumnWidth(c) > 0; },
                             [this](int r, int c) { return CellEditable(r, c); }};
    const CellRange reached = PlacePastedText(lines, at, target, [this](int r, int c, const std::string& t) {
        SelectCell({r, c}, false);
        WriteCellText(r, c, t);
    });
    if (self_drop_pending_) self_drop_range_ = reached;
    if (select_pasted && reached.IsValid())
        SetSelectedRange(reached);
    else
        ClearSelection();
    Invalidate();
    return true;
}

bool GridController::Paste() {
    CellId at{GetSelectedRange().min_row, GetSelectedRange().min_column};
    if (!IsValid(at)) at = GetFocusCell();
    if (!IsValid(at)) at = GetTopLeftNonFixedCell();
    if (!IsValid(at) || !CellEditable(at.row, at.column) || IsVirtualMode()) return false;
    std::string text;
    if (!ReadClipboardText(text)) return false;
    return PasteText(text.data(), text.size(), at, false);
}

void GridController::SelectAll() {
    if (!Options().selection_allowed) return;
    SendCellNotification(notify::kSelectionChanging, -1, -1);
    KeptSelection().Clear();
    SetSelectedRange({GetFixedRowCount(), GetFixedColumnCount(), GetRowCount() - 1, GetColumnCount() - 1});
    SendCellNotification(notify::kSelectionChanged, -1, -1);
    Invalidate();
}

bool GridController::IsCommandEnabled(std::uint32_t id) {
    switch (id) {
    case command::kCopy: return GetSelectedCount() > 0;
    case command::kCut: return Options().editable && GetSelectedCount() > 0;
    case command::kPaste: {
        const CellId focus = GetFocusCell();
        return IsValid(focus) && CellEditable(focus.row, focus.column) && ClipboardHasText();
    }
    case command::kSelectAll: return Options().selection_allowed;
    default: return false;
    }
}

bool GridController::OnCommand(std::uint32_t id) {
    switch (id) {
    case command::kCopy: Copy(); return true;
    case command::kCut: Cut(); return true;
    case command::kPaste: Paste(); return true;
    case command::kSelectAll: SelectAll(); return true;
    default: return false;
    }
}

// --- drop target ---

bool GridController::DropCellAt(Point point, CellId& cell) {
    cell = GetCellFromPoint(point);
    return IsValid(cell) && cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount() &&
           CellEditable(cell.row, cell.column);
}

void GridController::SetDropHighlight(CellId cell) {
    if (cell == drop_cell_) return;
    auto set = [this](CellId c, bool on) {
        if (!IsValid(c) || IsVirtualMode()) return;
        if (CGridCellBase* stored = GetCell(c.row, c.column)) {
            const std::uint32_t state = stored->GetState() & ~static_cast<std::uint32_t>(kStateDropHighlighted);
            stored->SetState(on ? state | kStateDropHighlighted : state);
            InvalidateCell(c.row, c.column);
        }
    };
    set(drop_cell_, false);
    drop_cell_ = cell;
    set(drop_cell_, true);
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
    if (self_drop_pending_ && pasted) self_drop_ = true;
    self_drop_pending_ = false;
    return pasted;
}

// --- title tips ---

bool GridController::TitleTipFor(CellId cell, Rect& cell_rect, Rect& tip_rect, std::string& text) {
    CGridCellBase* c = GetCell(cell.row, cell.column);
    if (!c || c->IsEditing() || c->GetTipText().empty()) return false;
    if (!GetCellRect(cell.row, cell.column, cell_rect)) return false;
    TextMeasurer* measurer = CurrentPlatform().ScreenMeasurer();
    if (!measurer) return false;
    text.assign(c->GetTipText());
    const LogicalFont* font = c->GetFont();
    if (!font) font = GetGridFont();
    if (!font) return false;
    const Size extent = measurer->Measure(*font, " " + text + " ");
    const std::int32_t margin = std::max(c->GetMargin(), 0);
    tip_rect = cell_rect;
    Rect text_rect = cell_rect;
    c->GetTipTextRect(text_rect);
    const std::int32_t needed = text_rect.left + extent.width + 2 * margin;
    if (needed <= cell_rect.right - margin) return false;
    tip_rect.right = std::max(cell_rect.right, needed);
    return true;
}

}  // namespace zandor::grid
