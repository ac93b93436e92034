// Painting the whole grid onto a canvas: the background regions, then the
// cells in four passes (fixed corner, fixed columns, fixed rows, scrolling
// cells), then the grid lines. Only what is visible is visited, so the cost of
// a repaint follows the window's size, not the grid's.
#pragma once

#include "image_library/grid/core/grid_layout.h"
#include "image_library/grid/core/grid_platform.h"

namespace zandor::grid {

// Fills the fixed corner, the fixed bands and the cell area with their default
// cells' backgrounds, and everything past the last row and column with the grid
// background colour.
void EraseGridBackground(GridLayout& grid, GridCanvas& canvas);

// Draws the cells meeting `clip` and the grid lines. In virtual mode the owner
// gets a cache hint for the visible range first and an all -1 hint at the end.
void PaintGridCells(GridLayout& grid, GridCanvas& canvas, const Rect& clip);

}  // namespace zandor::grid
