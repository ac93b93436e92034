// How a cell draws itself: background and selection colours, the focus frame,
// the 3D look of fixed cells, the image, the sort mark and the text.
#include <algorithm>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_model.h"

namespace zandor::grid {
namespace {

// The sort mark: a triangle of side `s` standing on `base_y`, pointing up for ascending.
void DrawSortMark(GridCanvas& canvas, std::int32_t left, std::int32_t base_y, std::int32_t s, bool ascending) {
    GridPlatform& platform = CurrentPlatform();
    const std::int32_t top = base_y - s;
    auto outline = [&](std::int32_t dx, std::int32_t dy, Colour colour) {
        Point points[4];
        if (ascending) {
            // Ascending with left 100, base_y 50 and s 10 gives apex (105, 40) and base corners
            // (100, 50) and (110, 50); the fourth point repeats the first to close the outline.
            points[0] = {left + s / 2 + dx, top + dy};
            points[1] = {left + dx, base_y + dy};
            points[2] = {left + s + dx, base_y + dy};
        } else {
            points[0] = {left + s / 2 + dx, base_y + dy};
            points[1] = {left + dx, top + dy};
            points[2] = {left + s + dx, top + dy};
        }
        points[3] = points[0];
        canvas.Polyline(points, 4, colour);
    };
    // The highlight outline lies one pixel below and right of the shadow outline drawn over it.
    outline(1, 1, platform.GetSystemColour(SystemColour::kButtonHighlight));
    outline(0, 0, platform.GetSystemColour(SystemColour::kButtonShadow));
}

}  // namespace

bool CGridCell::DrawCell(GridCanvas& canvas, std::int32_t row, std::int32_t column, Rect rect) {
    // False only with no model or an empty rect; true otherwise, even when the margins leave no
    // room.
    if (!grid_ || rect.IsEmpty()) return false;
    GridPlatform& platform = CurrentPlatform();
    const GridModel& grid = *grid_;
    const bool grid_lines = grid.GetGridLines() != GridLines::kNone;
    Colour text_colour = GetTextColour();
    Colour back_colour = GetBackColour();
    // A cell with its own colour fills its background; otherwise an unselected cell leaves what is
    // already painted under it.
    const bool own_background = back_colour_ != kDefaultColour;
    const bool selected = IsSelected();

    if (IsFocused() || IsDropHighlighted()) {
        // A focused or drop-highlighted cell takes the highlight colours only when also selected,
        // and its focus frame uses the text colour then in effect.
        if (selected) {
            back_colour = platform.GetSystemColour(SystemColour::kHighlight);
            text_colour = platform.GetSystemColour(SystemColour::kHighlightText);
        }
        if (selected || own_background) canvas.FillSolid(rect.Extended(), back_colour);
        if (grid.Options().frame_focus_cell) canvas.FrameRect(grid_lines ? rect : rect.Extended(), text_colour);
    } else if (selected) {
        canvas.FillSolid(rect.Extended(), platform.GetSystemColour(SystemColour::kHighlight));
        text_colour = platform.GetSystemColour(SystemColour::kHighlightText);
    } else if (own_background) {
        canvas.FillSolid(rect.Extended(), back_colour);
    }

    if (IsFixed() && grid_lines) {
        const CellId focus = grid.GetFocusCell();
        // With focus tracking on, fixed cells in the focus cell's row or column draw sunken; the
        // rest draw raised, light on top and left, dark on right and bottom.
        if (grid.Options().track_focus_cell && grid.IsValid(focus) && (row == focus.row || column == focus.column)) {
            canvas.SunkenInnerEdge(rect.Extended());
        } else {
            const Colour light = platform.GetSystemColour(SystemColour::kButtonHighlight);
            const Colour dark = platform.GetSystemColour(SystemColour::kDarkShadow);
            canvas.Line({rect.left, rect.top}, {rect.right, rect.top}, light);
            canvas.Line({rect.left, rect.top}, {rect.left, rect.bottom}, light);
            canvas.Line({rect.right, rect.top}, {rect.right, rect.bottom + 1}, dark);
            canvas.Line({rect.left, rect.bottom}, {rect.right, rect.bottom}, dark);
        }
        // The content starts inside the one-pixel border.
        rect = rect.Deflated(1);
    }

    const LogicalFont* font = GetFont();
    if (!canvas.IsPrinting() && font) canvas.SelectFont(*font, GetFontObject());
    const std::int32_t margin = GetMargin();
    rect = rect.Deflated(margin);
    // When the margins leave nothing, the background and border are done and the cell still counts
    // as drawn.
    if (rect.IsEmpty()) return true;

    const bool has_image = grid.HasImageList() && GetImage() >= 0;
    const Size image = grid.GetImageSize();
    // The image is drawn only when it fits the content area, while the text shift further down
    // depends on has_image alone.
    if (has_image && rect.Width() >= image.width && rect.Height() >= image.height)
        canvas.DrawImage(GetImage(), {rect.left, rect.top});

    // Only row 0 of the sort column gets the mark, its side following the font: an M 16 high gives
    // 12, shrunk to 6 in a content area 10 high; a side of 0 or less, or one reaching the right
    // edge, skips it.
    if (row == 0 && column == grid.GetSortColumn()) {
        std::int32_t s = canvas.TextExtent("M").height - 4;
        if (s >= rect.Height()) s = rect.Height() - 4;
        if (s > 0 && s + rect.left < rect.right) {
            // An escapement of 900, text turned 90 degrees, centres the mark across the cell;
            // otherwise it sits at the right and the text area gives up its width.
            const bool vertical_text = font && font->escapement == 900;
            const std::int32_t left = vertical_text ? rect.left + (rect.Width() - s) / 2 : rect.right - s;
            DrawSortMark(canvas, left, rect.bottom - 2, s, grid.GetSortAscending());
            if (!vertical_text) rect.right -= s;
        }
    }

    if (has_image) rect.left += image.width + margin + 1;
    canvas.DrawCellText(GetText(), rect.Extended(), GetFormat() | format::kNoPrefix, text_colour);
    return true;
}

}  // namespace zandor::grid
