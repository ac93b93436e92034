// CGridCtrl's painting room: WM_PAINT through an off-screen bitmap, erasing
// the background, and invalidating cells.
#include "image_library/grid/core/grid_painter.h"
#include "image_library/grid/win/gdi_canvas.h"
#include "image_library/grid/win/grid_ctrl.h"

namespace zandor::grid {

void CGridCtrl::OnDraw(HDC dc, const RECT& clip) {
    GdiCanvas canvas(dc, images_);
    // The grid's font is the DC's until a cell selects its own.
    if (HFONT font = GetFont()) SelectObject(dc, font);
    EraseGridBackground(*this, canvas);
    PaintGridCells(*this, canvas, {clip.left, clip.top, clip.right, clip.bottom});
}

void CGridCtrl::OnPaint() {
    support::paint_dc paint(window_);
    if (!IsDrawingAllowed()) return;
    const CellId top_left = GetTopLeftNonFixedCell();
    painted_start_[static_cast<int>(Axis::kHorizontal)] = ColumnWidths().Start(top_left.column);
    painted_start_[static_cast<int>(Axis::kVertical)] = RowHeights().Start(top_left.row);
    const RECT& clip = paint.info().rcPaint;
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    RECT client;
    GetClientRect(window_, &client);
    if (!Options().double_buffer) {
        OnDraw(paint.get(), clip);
        return;
    }
    support::unique_hdc memory(CreateCompatibleDC(paint.get()));
    const Size size{client.right, client.bottom};
    if (!back_buffer_ || !(back_buffer_size_ == size)) {
        back_buffer_.reset(CreateCompatibleBitmap(paint.get(), size.width, size.height));
        back_buffer_size_ = size;
    }
    if (!memory || !back_buffer_) {
        OnDraw(paint.get(), clip);  // no room for the bitmap: draw straight on the window
        return;
    }
    support::select_object chosen(memory.get(), back_buffer_.get());
    IntersectClipRect(memory.get(), clip.left, clip.top, clip.right, clip.bottom);
    OnDraw(memory.get(), clip);
    BitBlt(paint.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, memory.get(), clip.left,
           clip.top, SRCCOPY);
}

bool CGridCtrl::OnEraseBackground(HDC dc) {
    // With the off-screen bitmap the paint erases in the bitmap; erasing the
    // window as well would only flicker.
    if (Options().double_buffer || !IsDrawingAllowed()) return true;
    GdiCanvas canvas(dc, images_);
    EraseGridBackground(*this, canvas);
    return true;
}

void CGridCtrl::Invalidate() {
    if (window_ && IsDrawingAllowed()) InvalidateRect(window_, nullptr, TRUE);
}

void CGridCtrl::InvalidateCell(std::int32_t row, std::int32_t column) {
    if (!window_ || !IsDrawingAllowed()) return;
    Rect rect;
    if (!GetCellRect(row, column, rect)) return;
    // The cell with the grid-line pixel beside it, which selection fills cover.
    RECT area{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    InvalidateRect(window_, &area, TRUE);
}

void CGridCtrl::RedrawCell(std::int32_t row, std::int32_t column) {
    InvalidateCell(row, column);
    if (window_) UpdateWindow(window_);
}

}  // namespace zandor::grid
