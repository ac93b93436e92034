/*
 * Paints a GridLayout onto a GridCanvas by erasing background regions, drawing cells block by
 * block, and adding grid lines. Pixel positions are summed in 64 bits and saturated to 32 by
 * Clamp32, so very long grids clamp instead of wrapping. ForEachSpan lays sizes end to end from a
 * start offset, skipping hidden zero-size entries, and gives each callback an index, a screen
 * start and a size. PaintGridCells brackets all cell drawing with cache hints so a virtual-mode
 * owner can prepare the visible range and then release it.
 */
#include "image_library/grid/core/grid_painter.h"

#include <algorithm>
#include <limits>

namespace zandor::grid {
namespace {

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A default cell colour of kDefaultColour falls back to the window colour, so each quadrant always
// gets a concrete fill.
Colour BackgroundOf(const GridModel& grid, bool fixed_row, bool fixed_column) {
    Colour colour = grid.GetDefaultCell(fixed_row, fixed_column)->GetBackColour();
    return colour == kDefaultColour ? grid.GetWindowColour() : colour;
}

// Where the cells end on screen: the fixed extent plus the scrolling ones from the first visible.
Point CellsEnd(const GridLayout& grid) {
    const CellId top_left = grid.GetTopLeftNonFixedCell();
    const AxisSizes& widths = grid.ColumnWidths();
    const AxisSizes& heights = grid.RowHeights();
    std::int64_t right = grid.GetFixedColumnWidth();
    // Only columns from the first scrolled one onward count toward the right edge. With fixed
    // width 50, widths 40, 40, 40 and top-left column 1, right is 50 + 80 = 130.
    if (top_left.column < widths.Count()) right += widths.Sum(top_left.column, widths.Count());
    std::int64_t bottom = grid.GetFixedRowHeight();
    if (top_left.row < heights.Count()) bottom += heights.Sum(top_left.row, heights.Count());
    return {Clamp32(right), Clamp32(bottom)};
}

struct Span {
    std::int32_t index;
    std::int32_t start;
    std::int32_t size;
};

// Visits the non-hidden indexes [first, last] laid end to end from `start`,
// stopping past `limit`.
template <typename Visit>
void ForEachSpan(const AxisSizes& sizes, std::int32_t first, std::int32_t last, std::int32_t start,
                 std::int32_t limit, Visit visit) {
    std::int64_t position = start;
    for (std::int32_t i = first; i <= last && i < sizes.Count(); ++i) {
        const std::int32_t size = sizes.Get(i);
        // A hidden entry is skipped without moving the position, so the next visible one takes its
        // place.
        if (size == 0) continue;
        // The limit is checked before visiting, so a span starting exactly at `limit` is still
        // drawn, and the loop stops at the first span starting past it.
        if (position > limit) break;
        visit(Span{i, Clamp32(position), size});
        position += size;
    }
}

}  // namespace

void EraseGridBackground(GridLayout& grid, GridCanvas& canvas) {
    const Size client = grid.GetViewport().client;
    const Point end = CellsEnd(grid);
    const std::int32_t right = std::min(end.x, client.width);
    const std::int32_t bottom = std::min(end.y, client.height);
    // The fixed bands are cut to the cell area so the fills below never reach past the last cell
    // or the client.
    const std::int32_t fixed_right = std::min(Clamp32(grid.GetFixedColumnWidth()), right);
    const std::int32_t fixed_bottom = std::min(Clamp32(grid.GetFixedRowHeight()), bottom);
    auto fill = [&](Rect rect, Colour colour) {
        if (!rect.IsEmpty()) canvas.FillSolid(rect, colour);
    };
    fill({0, 0, fixed_right, fixed_bottom}, BackgroundOf(grid, true, true));
    fill({0, fixed_bottom, fixed_right, bottom}, BackgroundOf(grid, false, true));
    fill({fixed_right, 0, right, fixed_bottom}, BackgroundOf(grid, true, false));
    fill({fixed_right, fixed_bottom, right, bottom}, BackgroundOf(grid, false, false));
    // The strip right of the cells spans the full client height, and the strip below covers only
    // the width left of it, so the two never overlap.
    fill({right, 0, client.width, client.height}, grid.GetGridBackColour());
    fill({0, bottom, right, client.height}, grid.GetGridBackColour());
}

void PaintGridCells(GridLayout& grid, GridCanvas& canvas, const Rect& clip) {
    if (!grid.IsDrawingAllowed()) return;
    const CellRange visible = grid.GetVisibleNonFixedCellRange();
    const std::int32_t fixed_rows = grid.GetFixedRowCount(), fixed_columns = grid.GetFixedColumnCount();
    const std::int32_t fixed_width = Clamp32(grid.GetFixedColumnWidth());
    const std::int32_t fixed_height = Clamp32(grid.GetFixedRowHeight());
    const AxisSizes& heights = grid.RowHeights();
    const AxisSizes& widths = grid.ColumnWidths();
    // The hint is sent before any GetCell call so a virtual-mode owner can fill its cache first.
    grid.SendCacheHint(visible);

    auto draw_block = [&](std::int32_t first_row, std::int32_t last_row, std::int32_t top, std::int32_t first_column,
                          std::int32_t last_column, std::int32_t left) {
        ForEachSpan(heights, first_row, last_row, top, clip.bottom, [&](Span row) {
            if (row.start + row.size <= clip.top) return;
            ForEachSpan(widths, first_column, last_column, left, clip.right, [&](Span column) {
                if (column.start + column.size <= clip.left) return;
                // The right and bottom are inclusive. A column starting at 50 with width 40 gives
                // x from 50 to 89.
                Rect rect{column.start, row.start, column.start + column.size - 1, row.start + row.size - 1};
                if (CGridCellBase* cell = grid.GetCell(row.index, column.index))
                    cell->Draw(canvas, row.index, column.index, rect, false);
            });
        });
    };
    // With no fixed rows or columns, fixed_rows-1 or fixed_columns-1 is -1, so that block's loop
    // runs zero times. Fixed blocks start at 0, and scrolling blocks start after the fixed width
    // or height.
    draw_block(0, fixed_rows - 1, 0, 0, fixed_columns - 1, 0);
    draw_block(visible.min_row, visible.max_row, fixed_height, 0, fixed_columns - 1, 0);
    draw_block(0, fixed_rows - 1, 0, visible.min_column, visible.max_column, fixed_width);
    draw_block(visible.min_row, visible.max_row, fixed_height, visible.min_column, visible.max_column, fixed_width);

    // Grid lines along the scrolling cells only; fixed cells draw their own edges.
    const GridLines lines = grid.GetGridLines();
    std::int64_t visible_bottom = fixed_height, visible_right = fixed_width;
    // The r >= 0 guard makes an empty visible range of -1 add nothing, leaving the lines within
    // the fixed height.
    for (std::int32_t r = visible.min_row; r <= visible.max_row && r >= 0; ++r) visible_bottom += heights.Get(r);
    for (std::int32_t c = visible.min_column; c <= visible.max_column && c >= 0; ++c) visible_right += widths.Get(c);
    const Colour colour = grid.GetGridLineColour();
    if (lines == GridLines::kVertical || lines == GridLines::kBoth) {
        ForEachSpan(widths, visible.min_column, visible.max_column, fixed_width, clip.right, [&](Span column) {
            // Each vertical line sits on the last pixel of its column, the same pixel as the cell
            // rectangle's inclusive right.
            const std::int32_t x = column.start + column.size - 1;
            canvas.Line({x, fixed_height}, {x, Clamp32(visible_bottom)}, colour);
        });
    }
    if (lines == GridLines::kHorizontal || lines == GridLines::kBoth) {
        ForEachSpan(heights, visible.min_row, visible.max_row, fixed_height, clip.bottom, [&](Span row) {
            const std::int32_t y = row.start + row.size - 1;
            canvas.Line({fixed_width, y}, {Clamp32(visible_right), y}, colour);
        });
    }
    // An all -1 hint closes the pass, as the owner's cache notification expects.
    grid.SendCacheHint({-1, -1, -1, -1});
}

}  // namespace zandor::grid
