// CGridCtrl's scrolling room: the window's scroll bars (32-bit positions:
// a million rows are tens of millions of pixels, past the 16-bit position of
// the old scroll messages), the scroll and wheel messages, and size changes.
#include <algorithm>
#include <cstdlib>

#include "image_library/grid/win/grid_ctrl.h"

namespace zandor::grid {

void CGridCtrl::RefreshViewport() {
    if (!window_) return;
    RECT client;
    GetClientRect(window_, &client);
    const LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    Viewport viewport;
    viewport.client = {client.right - client.left, client.bottom - client.top};
    viewport.vertical_bar_shown = (style & WS_VSCROLL) != 0;
    viewport.horizontal_bar_shown = (style & WS_HSCROLL) != 0;
    viewport.vertical_bar_width = GetSystemMetrics(SM_CXVSCROLL);
    viewport.horizontal_bar_height = GetSystemMetrics(SM_CYHSCROLL);
    SetViewport(viewport);
}

void CGridCtrl::OnLayoutChanged() {
    RefreshViewport();
    ResetScrollBars();
}

void CGridCtrl::ApplyScrollBars() {
    if (!window_ || applying_scroll_bars_) return;
    applying_scroll_bars_ = true;
    for (Axis axis : {Axis::kVertical, Axis::kHorizontal}) {
        const ScrollBarState& bar = GetScrollBar(axis);
        const int which = axis == Axis::kVertical ? SB_VERT : SB_HORZ;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = bar.max;
        info.nPage = static_cast<UINT>(bar.page);
        info.nPos = bar.position;
        // Showing or hiding a bar resizes the client area; the nested WM_SIZE only
        // refreshes the viewport, since the decision does not depend on which bars show.
        ShowScrollBar(window_, which, bar.shown ? TRUE : FALSE);
        SetScrollInfo(window_, which, &info, TRUE);
    }
    applying_scroll_bars_ = false;
    RefreshViewport();
}

void CGridCtrl::OnSize() {
    back_buffer_.reset();
    RefreshViewport();
    if (applying_scroll_bars_) return;
    ResetScrollBars();
    Invalidate();
}

void CGridCtrl::OnScrolled(Axis axis) {
    if (!window_) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = GetScrollPos(axis);
    SetScrollInfo(window_, axis == Axis::kVertical ? SB_VERT : SB_HORZ, &info, TRUE);
    // The scrolling area: everything below the fixed rows, or right of the fixed columns.
    RECT area;
    GetClientRect(window_, &area);
    if (axis == Axis::kVertical) {
        area.top = static_cast<LONG>(std::min<std::int64_t>(GetFixedRowHeight(), area.bottom));
    } else {
        area.left = static_cast<LONG>(std::min<std::int64_t>(GetFixedColumnWidth(), area.right));
    }
    if (!IsDrawingAllowed()) return;
    // What is on screen moves by the distance the first visible row (column)
    // moved; only the strip that comes into view is drawn. The window's pending
    // update region moves along, so anything not yet painted still is.
    const int index = static_cast<int>(axis);
    const CellId top_left = GetTopLeftNonFixedCell();
    const std::int64_t start = axis == Axis::kVertical ? RowHeights().Start(top_left.row)
                                                       : ColumnWidths().Start(top_left.column);
    const std::int64_t distance = painted_start_[index] - start;
    const std::int64_t extent = axis == Axis::kVertical ? area.bottom - area.top : area.right - area.left;
    if (painted_start_[index] < 0 || distance == 0 || distance >= extent || -distance >= extent) {
        InvalidateRect(window_, &area, TRUE);
        return;
    }
    painted_start_[index] = start;
    const int shift = static_cast<int>(distance);
    ScrollWindowEx(window_, axis == Axis::kVertical ? 0 : shift, axis == Axis::kVertical ? shift : 0, &area, &area,
                   nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void CGridCtrl::OnScrollMessage(Axis axis, WORD code) {
    if (!window_) return;
    ScrollCommand command;
    std::int32_t track = 0;
    switch (code) {
    case SB_LINEUP: command = ScrollCommand::kLineUp; break;
    case SB_LINEDOWN: command = ScrollCommand::kLineDown; break;
    case SB_PAGEUP: command = ScrollCommand::kPageUp; break;
    case SB_PAGEDOWN: command = ScrollCommand::kPageDown; break;
    case SB_TOP: command = ScrollCommand::kTop; break;
    case SB_BOTTOM: command = ScrollCommand::kBottom; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries only 16 bits of position; the bar keeps all 32.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window_, axis == Axis::kVertical ? SB_VERT : SB_HORZ, &info);
        track = info.nTrackPos;
        command = code == SB_THUMBTRACK ? ScrollCommand::kThumbTrack : ScrollCommand::kThumbPosition;
        break;
    }
    default: return;
    }
    Scroll(axis, command, track);
}

std::int32_t CGridCtrl::WheelLinesPerNotch() const {
    const std::int32_t lines = GetWheelScrollLines();
    if (lines < 0) return -1;
    // More lines than a page shows count as a page: a huge setting would
    // otherwise queue millions of line scrolls.
    const CellRange visible = GetVisibleNonFixedCellRange();
    const std::int32_t page_lines = std::max(1, visible.max_row - visible.min_row + 1);
    return lines > page_lines ? -1 : lines;
}

void CGridCtrl::OnMouseWheel(short delta) {
    const std::int32_t lines = WheelLinesPerNotch();
    if (lines < 0) {
        const WPARAM code = delta > 0 ? SB_PAGEUP : SB_PAGEDOWN;
        for (int notches = std::abs(delta) / WHEEL_DELTA; notches > 0; --notches)
            PostMessageA(window_, WM_VSCROLL, code, 0);
        return;
    }
    const WPARAM code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int steps = std::abs(static_cast<int>(delta)) * lines / WHEEL_DELTA; steps > 0; --steps)
        PostMessageA(window_, WM_VSCROLL, code, 0);
}

}  // namespace zandor::grid
