// CGridCtrl's drag image: the focus cell drawn as on screen into a bitmap of
// its own size, in an image list for the drag to show.
#include <algorithm>

#include "image_library/grid/win/gdi_canvas.h"
#include "image_library/grid/win/grid_ctrl.h"

namespace zandor::grid {

HIMAGELIST CGridCtrl::CreateDragImage(POINT* hotspot) {
    const CellId focus = GetFocusCell();
    Rect rect;
    if (!IsValid(focus) || !GetCellRect(focus.row, focus.column, rect)) return nullptr;
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    if (width <= 0 || height <= 0) return nullptr;
    CGridCellBase* cell = GetCell(focus.row, focus.column);
    if (!cell) return nullptr;

    support::window_dc screen(nullptr);
    if (!screen) return nullptr;
    support::unique_hdc memory(CreateCompatibleDC(screen.get()));
    support::unique_hbitmap picture(CreateCompatibleBitmap(screen.get(), width, height));
    if (!memory || !picture) return nullptr;
    {
        support::select_object chosen(memory.get(), picture.get());
        // The cell draws at its place in the window; the picture starts at its top left.
        SetViewportOrgEx(memory.get(), -rect.left, -rect.top, nullptr);
        GdiCanvas canvas(memory.get(), GetImageList());
        if (HFONT font = GetFont()) SelectObject(memory.get(), font);
        const Colour back = cell->GetBackColour();
        canvas.FillSolid(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
        cell->Draw(canvas, focus.row, focus.column, rect, true);
    }
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32, 1, 0);
    if (!list) return nullptr;
    if (ImageList_Add(list, picture.get(), nullptr) < 0) {
        ImageList_Destroy(list);
        return nullptr;
    }
    if (hotspot) {
        POINT pointer{};
        GetCursorPos(&pointer);
        if (window_) ScreenToClient(window_, &pointer);
        // The pointer holds the picture where it holds the cell, inside the picture.
        hotspot->x = std::clamp<LONG>(pointer.x - rect.left, 0, width - 1);
        hotspot->y = std::clamp<LONG>(pointer.y - rect.top, 0, height - 1);
    }
    return list;
}

}  // namespace zandor::grid
