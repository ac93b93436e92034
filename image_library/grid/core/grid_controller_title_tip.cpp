// When a cell needs a title tip: its text reaches past its right edge.
#include "image_library/grid/core/grid_controller.h"

#include <algorithm>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_platform.h"

namespace zandor::grid {

// Returns true with the cell's rectangle, tip rectangle and tip text only when a non-editing cell
// with tip text needs a tip; any missing cell, rectangle, measurer or font gives false.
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
    // The text is measured with one space on each side, so the width includes that padding.
    const Size extent = measurer->Measure(*font, " " + text + " ");
    const std::int32_t margin = std::max(c->GetMargin(), 0);
    tip_rect = cell_rect;
    Rect text_rect = cell_rect;
    c->GetTipTextRect(text_rect);
    const std::int32_t needed = text_rect.left + extent.width + 2 * margin;
    // Example: text left 10, width 80, margin 3 gives needed 96; with right 100 the limit is 97,
    // so no tip.
    if (needed <= cell_rect.right - margin) return false;
    tip_rect.right = std::max(cell_rect.right, needed);
    return true;
}
}  // namespace zandor::grid
