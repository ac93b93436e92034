// Where the focus cell goes for the grid's navigation keys. Hidden rows and
// columns (size 0) are never reached; the arrows never enter the fixed rows or
// columns. Keys that depend on scrolling (Page Up, Page Down) are the window's.
#pragma once

#include <functional>

#include "image_library/grid/core/grid_ranges.h"

namespace zandor::grid {

struct GridExtent {
    int rows = 0;
    int columns = 0;
    int fixed_rows = 0;
    int fixed_columns = 0;
    std::function<bool(int row)> row_visible;
    std::function<bool(int column)> column_visible;

    // Visible rows and columns outside the fixed area; -1 when there is none.
    int FirstScrolledRow() const { return NextRow(fixed_rows - 1); }
    int LastRow() const { return PreviousRow(rows, fixed_rows); }
    int FirstScrolledColumn() const { return NextColumn(fixed_columns - 1); }
    int LastColumn() const { return PreviousColumn(columns, fixed_columns); }
    // The nearest visible row after `row`, or before it but not below `floor`.
    int NextRow(int row) const;
    int PreviousRow(int row, int floor) const;
    int NextColumn(int column) const;
    int PreviousColumn(int column, int floor) const;
};

enum class NavigationKey { kLeft, kRight, kUp, kDown, kTab, kShiftTab, kHome, kEnd, kControlHome, kControlEnd };

struct NavigationStep {
    CellId focus;          // the new focus cell (the old one when nothing moves)
    bool to_dialog = false;      // Tab past the last cell, shift+Tab before the first
    bool wrapped = false;        // Tab or shift+Tab moved to another row
};

NavigationStep Navigate(const GridExtent& grid, CellId focus, NavigationKey key);

}  // namespace zandor::grid
