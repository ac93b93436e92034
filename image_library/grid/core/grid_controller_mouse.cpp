// The mouse: the modes of a press, selecting by dragging, resizing rows and
// columns at their borders, starting a drag of the selection, the auto-scroll
// timer and the loss of the capture.
#include "image_library/grid/core/grid_controller.h"

#include <algorithm>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/number_edit_filter.h"

namespace zandor::grid {

// Reports whether the point lies within resize_tolerance of a border, checked only inside the
// header strip. For example, with tolerance 3 and a cell spanning x 100 to 149 (end 150), x 101
// and x 147 count but x 146 does not.
bool GridController::OverDivide(Axis axis, Point point) const {
    const bool columns = axis == Axis::kHorizontal;
    if (columns ? !Options().column_resize : !Options().row_resize) return false;
    // Column borders count in the fixed rows, row borders in the fixed columns.
    if (columns ? point.y >= GetFixedRowHeight() : point.x >= GetFixedColumnWidth()) return false;
    // When the pointer is over a cell, its own start and end edges are tested; the end edge is one
    // past the rect.
    const CellId cell = GetCellFromPoint(point);
    Rect rect;
    if (IsValid(cell) && GetCellRect(cell.row, cell.column, rect)) {
        const std::int32_t at = columns ? point.x : point.y;
        const std::int32_t start = columns ? rect.left : rect.top, end = (columns ? rect.right : rect.bottom) + 1;
        // The start test is strict and the end test is inclusive, so both edges get the same
        // number of pixels.
        return at - start < Options().resize_tolerance || end - at <= Options().resize_tolerance;
    }
    // Past the last cell: the end of the last row or column still counts.
    const std::int64_t total = columns ? GetVirtualWidth() : GetVirtualHeight();
    const std::int64_t fixed = columns ? GetFixedColumnWidth() : GetFixedRowHeight();
    // end equals total minus the scroll position: the screen coordinate just past the last cell.
    // For example, total 1000, fixed 50 and scroll 300 give an end of 700, so with tolerance 4 the
    // range x 700 to 703 counts.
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
    // count gives the last index to use when the point lies past every cell.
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
        // A last item narrower than the tolerance is resized itself rather than its neighbour;
        // otherwise a press near its start could never reach it.
        const bool last_narrow = index == count - 1 && sizes.Get(index) < Options().resize_tolerance;
        // For example, with tolerance 4 and the column under the pointer starting at x 100, a
        // press at x 102 resizes the previous column.
        if (at - start < Options().resize_tolerance && index > 0 && !last_narrow) --index;
    }
    // Hidden items (size 0) are skipped back to a visible one unless resize_hidden is set; index 0
    // is never passed.
    if (!Options().resize_hidden)
        while (index > 0 && sizes.Get(index) == 0) --index;
    // The other coordinate comes from the cell under the pointer and may be -1 when the pointer is
    // past the cells.
    return columns ? CellId{cell.row, index} : CellId{index, cell.column};
}

// Column borders win over row borders. The cursor changes only when the mode changes, so plain
// moves do not reset it each time.
void GridController::UpdateHoverMode(Point point) {
    if (OverDivide(Axis::kHorizontal, point)) {
        if (mouse_mode_ != MouseMode::kOverColumnDivide) ShowCursor(CursorShape::kSizeColumns);
        mouse_mode_ = MouseMode::kOverColumnDivide;
    } else if (OverDivide(Axis::kVertical, point)) {
        if (mouse_mode_ != MouseMode::kOverRowDivide) ShowCursor(CursorShape::kSizeRows);
        mouse_mode_ = MouseMode::kOverRowDivide;
    } else if (mouse_mode_ != MouseMode::kNothing) {
        // Leaving a border restores the arrow, but only when a mode was set, so an idle grid is
        // not told again.
        ShowCursor(CursorShape::kArrow);
        mouse_mode_ = MouseMode::kNothing;
    }
}

void GridController::OnLeftButtonDown(Point point, KeyState keys) {
    TakeFocus();
    // down_point_ separates a click from a drag or a resize; last_point_ is what the title-tip
    // test compares against.
    down_point_ = last_point_ = point;
    left_button_down_ = true;
    down_cell_ = GetCellFromPoint(point);
    // A press outside every cell marks the button down but sets no mode, takes no capture and
    // changes no selection.
    if (!IsValid(down_cell_)) return;

    // Without shift the pressed cell becomes the anchor. With shift an existing anchor stays, and
    // if there is none the focus cell takes its place.
    if (!keys.shift)
        SetSelectionAnchor(down_cell_);
    else if (!IsValid(GetSelectionAnchor()))
        SetSelectionAnchor(GetFocusCell());
    // Any open editor is closed before the press is judged, so its end is handled first.
    EndEditing();
    if (CGridCellBase* cell = GetCell(down_cell_.row, down_cell_.column)) cell->OnClickDown(point);

    const bool fixed = down_cell_.row < GetFixedRowCount() || down_cell_.column < GetFixedColumnCount();
    // A press on the text of the focused, editable cell only prepares an edit. The release opens
    // it, and a move first may turn it into a drag.
    if (down_cell_ == GetFocusCell() && !keys.control && IsTextHit(down_cell_, point) &&
        CellEditable(down_cell_.row, down_cell_.column)) {
        mouse_mode_ = MouseMode::kPrepareEdit;
        return;
    }
    // A press on a selected cell keeps the selection, so the cells can be dragged.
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
        // An unselected cell takes the focus unless the pointer is on a border; a fixed cell
        // clears the focus.
        SetFocusCell(fixed ? CellId{} : down_cell_);
    }

    SetMouseCapture(true);
    // The hover mode is checked here only when no mode is set, for a press that was not preceded
    // by a move.
    if (mouse_mode_ == MouseMode::kNothing) UpdateHoverMode(point);

    if (mouse_mode_ == MouseMode::kOverColumnDivide || mouse_mode_ == MouseMode::kOverRowDivide) {
        const Axis axis = mouse_mode_ == MouseMode::kOverColumnDivide ? Axis::kHorizontal : Axis::kVertical;
        mouse_mode_ = axis == Axis::kHorizontal ? MouseMode::kSizingColumn : MouseMode::kSizingRow;
        // The target row or column is fixed at the press; later moves only move the line.
        resize_cell_ = ResizeTarget(axis, point);
        line_at_ = axis == Axis::kHorizontal ? point.x : point.y;
        // Each move calls this at the old position and then the new one. The release and a lost
        // capture call it once at the last position.
        InvertTrackingLine(axis, line_at_);
        // The pointer stays right of (below) the resized column's (row's) start.
        Rect start;
        const CellId origin = axis == Axis::kHorizontal ? CellId{0, resize_cell_.column} : CellId{resize_cell_.row, 0};
        // The pointer is confined to the client area, and its left (top) edge is moved just past
        // the resized item's start, so the dragged size never drops below 1 pixel before the floor
        // is applied.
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
    // A prepared drag waits for a move or a release, so the selection stays as it is.
    if (mouse_mode_ == MouseMode::kPrepareDrag) return;

    SendCellNotification(notify::kSelectionChanging, down_cell_.row, down_cell_.column);
    KeptSelection().Clear();
    // A control-press copies the current selection into KeptSelection before SelectTo runs.
    if (keys.control) KeptSelection() = Selection();
    // A fixed row is checked before a fixed column, so the corner cells go to OnFixedRowClick.
    if (down_cell_.row < GetFixedRowCount()) {
        OnFixedRowClick(down_cell_);
    } else if (down_cell_.column < GetFixedColumnCount()) {
        OnFixedColumnClick(down_cell_);
    } else {
        mouse_mode_ = Options().list_mode ? MouseMode::kSelectRows : MouseMode::kSelectCells;
        SelectTo(down_cell_);
        // timer_running_ records the timer so the release and a lost capture can stop it.
        SetAutoScrollTimer(true);
        timer_running_ = true;
    }
}

void GridController::OnFixedRowClick(CellId cell) {
    if (Options().header_sort && cell.column >= GetFixedColumnCount()) {
        ShowCursor(CursorShape::kWait);
        // A click on the column already sorted ascending sorts it descending. Any other click
        // sorts ascending.
        const bool ascending = !(cell.column == GetSortColumn() && GetSortAscending());
        SortItems(cell.column, ascending);
        ShowCursor(CursorShape::kArrow);
        Invalidate();
    }
    if (Options().fixed_row_selection) {
        // A fixed-row cell that is also in a fixed column selects everything; any other selects
        // whole columns.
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
    // With no button held, a move only updates the hover mode and perhaps a title tip.
    if (!left_button_down_) {
        UpdateHoverMode(point);
        // Only a pointer that moved shows a tip: the move the system sends after a
        // key hid the tip (and the tip let the capture go) is no reason to show it again.
        if (mouse_mode_ == MouseMode::kNothing && Options().title_tips && !(point == last_point_)) {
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
        // A move that stays on the focus cell changes nothing. Fixed cells extend the selection
        // but never take the focus.
        if (IsValid(cell) && !(cell == GetFocusCell())) {
            SelectTo(cell);
            if (cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount()) SetFocusCell(cell);
        }
        break;
    }
    case MouseMode::kSizingColumn:
    case MouseMode::kSizingRow: {
        const Axis axis = mouse_mode_ == MouseMode::kSizingColumn ? Axis::kHorizontal : Axis::kVertical;
        // The line is erased at its old position and then drawn at the new one.
        InvertTrackingLine(axis, line_at_);
        line_at_ = axis == Axis::kHorizontal ? point.x : point.y;
        InvertTrackingLine(axis, line_at_);
        break;
    }
    case MouseMode::kPrepareEdit:
    case MouseMode::kPrepareDrag:
        // A move of even one pixel from the press starts a drag when drag_and_drop is on and the
        // pressed cell is selected, including from a prepared edit.
        if (!(point == down_point_) && Options().drag_and_drop && IsCellSelected(down_cell_.row, down_cell_.column)) {
            mouse_mode_ = MouseMode::kPrepareDrag;
            SendCellNotification(notify::kBeginDrag, down_cell_.row, down_cell_.column);
            // The capture is released before RunDragDrop, so the drag can take over the mouse.
            SetMouseCapture(false);
            // kDragging is what OnDrop checks to recognise a drop onto this grid's own drag.
            mouse_mode_ = MouseMode::kDragging;
            const std::string text = BuildSelectionText();
            // The cells dragged from: a drop may change the selection before the move clears them.
            const SelectionMap source = Selection();
            // Reset before the drag, so only a drop made during this drag can set it.
            self_drop_ = false;
            const DropEffect effect = RunDragDrop(text);
            // Only a move into a grid that is editable and not virtual clears the source cells.
            if (effect == DropEffect::kMove && Options().editable && !IsVirtualMode()) {
                source.ForEach([&](CellId c) {
                    // What a drop onto this very grid just wrote stays.
                    if (self_drop_ && self_drop_range_.Contains(c) && GetRowHeight(c.row) > 0 &&
                        GetColumnWidth(c.column) > 0 && CellEditable(c.row, c.column))
                        return;
                    // WriteCellText marks each cleared cell modified and repaints it; cells whose
                    // text is already empty are left as they are.
                    if (CellEditable(c.row, c.column)) WriteCellText(c.row, c.column, "");
                });
                Invalidate();
            }
            self_drop_ = false;
            mouse_mode_ = MouseMode::kNothing;
            // The drag ends the press here, so the following moves only hover.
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
    // Any cursor confinement from a resize is released.
    ClipCursor(nullptr);
    if (timer_running_) SetAutoScrollTimer(false), timer_running_ = false;

    const CellId cell = down_cell_;
    switch (mouse_mode_) {
    case MouseMode::kPrepareEdit:
        // A release after a prepared edit opens the editor on the focus cell, at the release
        // point.
        EditCell(GetFocusCell().row, GetFocusCell().column, point, kFirstKeyFromMouse);
        break;
    case MouseMode::kPrepareDrag:
        // A press and release on a selected cell without a move counts as a click: the selection
        // is cleared and reported.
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
        // A release at the press point changes no size.
        if (!(point == down_point_)) {
            Point origin;
            const std::int32_t index = columns ? resize_cell_.column : resize_cell_.row;
            if (index >= 0 && GetCellOrigin(columns ? 0 : index, columns ? index : 0, origin)) {
                // The floor allows a width or height of 0 only when resize_to_zero is set.
                const std::int32_t floor = Options().resize_to_zero ? 0 : 1;
                // The size is the distance from the item's origin to the release. For example,
                // origin 200 and release at x 260 give 60, while a release at x 150 gives the
                // floor.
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
        // pressed is false after a double click's second release, which then reports only the
        // click.
        if (IsValid(cell)) {
            if (pressed) SendCellNotification(notify::kSelectionChanged, cell.row, cell.column);
            if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnClick(point);
            SendCellNotification(notify::kClick, cell.row, cell.column);
        }
        break;
    }
    // The mode is reset before the capture goes, because releasing the capture reports its loss to
    // OnCaptureLost.
    mouse_mode_ = MouseMode::kNothing;
    // Released last: the window reports the capture's loss, which must find the grid idle.
    SetMouseCapture(false);
    ShowCursor(CursorShape::kArrow);
    // The owner receives a command only for a release whose press was on a cell.
    if (IsValid(cell)) PostCommandToOwner();
}

void GridController::OnLeftButtonDoubleClick(Point point, KeyState keys) {
    (void)keys;
    // The release of the first click left the border's mode; the pointer has not
    // moved since, so the second press is judged where it is, as a move would be.
    if (mouse_mode_ == MouseMode::kNothing) UpdateHoverMode(point);
    const CellId cell = GetCellFromPoint(point);
    if (mouse_mode_ == MouseMode::kOverColumnDivide) {
        const CellId target = ResizeTarget(Axis::kHorizontal, point);
        std::int32_t column = target.column;
        // The column left of the border, passing over hidden ones.
        while (column > 0 && GetColumnWidth(column) == 0) --column;
        // The auto-size uses the same target as a press at this point would resize.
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
        // In list mode a double click anywhere in the cell edits it; otherwise only a hit on the
        // text does.
        if (Options().list_mode || IsTextHit(cell, point)) EditCell(cell.row, cell.column, point, kFirstKeyFromMouse);
    }
    // The cell and the owner hear the double click in every branch, border double clicks included.
    if (IsValid(cell)) {
        if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnDoubleClick(point);
        SendCellNotification(notify::kDoubleClick, cell.row, cell.column);
    }
}

void GridController::OnRightButtonUp(Point point) {
    const CellId cell = GetCellFromPoint(point);
    if (IsValid(cell))
        if (CGridCellBase* c = GetCell(cell.row, cell.column)) c->OnRightClick(point);
    // A click outside the cells is reported with row and column -1.
    SendCellNotification(notify::kRightClick, IsValid(cell) ? cell.row : -1, IsValid(cell) ? cell.column : -1);
}

void GridController::OnAutoScrollTimer(Point pointer) {
    // The timer stops itself once the button is up, in case the release did not stop it.
    if (!left_button_down_) {
        SetAutoScrollTimer(false), timer_running_ = false;
        return;
    }
    const Size client = GetViewport().client;
    Point clamped = pointer;
    KeyState shift{true, false};
    // Each tick scrolls one line in every direction where the pointer lies outside the scrolling
    // area. The point is pulled inside so an edge cell is found; for example, client height 400
    // and y 450 scroll down and test y 399.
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
    // The range test depends on the select modes being declared in order from kSelectAll to
    // kSelectCells.
    if (IsValid(cell) && mouse_mode_ >= MouseMode::kSelectAll && mouse_mode_ <= MouseMode::kSelectCells) {
        SelectTo(cell);
        if (cell.row >= GetFixedRowCount() && cell.column >= GetFixedColumnCount()) SetFocusCell(cell);
    }
}

void GridController::OnCaptureLost() {
    if (timer_running_) SetAutoScrollTimer(false), timer_running_ = false;
    // Losing the capture while resizing cancels the resize: no size is applied.
    if (mouse_mode_ == MouseMode::kSizingColumn || mouse_mode_ == MouseMode::kSizingRow) {
        // The resize is cancelled: its line goes and the pointer is free again.
        InvertTrackingLine(mouse_mode_ == MouseMode::kSizingColumn ? Axis::kHorizontal : Axis::kVertical, line_at_);
        line_at_ = -1;
        ClipCursor(nullptr);
        mouse_mode_ = MouseMode::kNothing;
        left_button_down_ = false;
        ShowCursor(CursorShape::kArrow);
    } else if (mouse_mode_ == MouseMode::kDragging || mouse_mode_ == MouseMode::kPrepareDrag) {
        // A drag or prepared drag only drops its mode; left_button_down_ is left as it is.
        mouse_mode_ = MouseMode::kNothing;
    } else if (mouse_mode_ >= MouseMode::kSelectAll && mouse_mode_ <= MouseMode::kSelectCells) {
        // The button's release went elsewhere: later moves must not go on selecting.
        mouse_mode_ = MouseMode::kNothing;
        // Clearing the button state sends later moves to the hover path instead of selecting.
        left_button_down_ = false;
    }
}
}  // namespace zandor::grid
