/*
 * Moves the focus cell for the arrow, Tab, Home and End keys over a GridExtent whose two
 * visibility callbacks decide which rows and columns can be reached. Two local scanners walk
 * forward or backward to the nearest shown index and return -1 when there is none. GridExtent
 * binds them to rows or columns, and Navigate picks the target for each key. A -1 from the
 * scanners leaves the focus where it is, except for Tab and Shift+Tab at an edge, which report a
 * row wrap or a hand-off to the dialog.
 */
#include "image_library/grid/core/grid_navigation.h"

#include <algorithm>

namespace zandor::grid {

namespace {

// The nearest index after `from` (or before it, not below `floor`) that is shown.
int NextShown(int from, int count, const std::function<bool(int)>& shown) {
    // The max with 0 lets callers pass -1, as FirstScrolledRow does with no fixed rows, to start
    // the scan at index 0.
    for (int i = std::max(from + 1, 0); i < count; ++i)
        if (shown(i)) return i;
    return -1;
}
int PreviousShown(int from, int floor, int count, const std::function<bool(int)>& shown) {
    // Starting one below min(from, count) lets LastRow pass `rows` itself. With rows 5 and floor
    // 1, from 5 scans 4, 3, 2, 1 and never enters the fixed area.
    for (int i = std::min(from, count) - 1; i >= std::max(floor, 0); --i)
        if (shown(i)) return i;
    return -1;
}

}  // namespace

int GridExtent::NextRow(int row) const { return NextShown(row, rows, row_visible); }
int GridExtent::PreviousRow(int row, int floor) const { return PreviousShown(row, floor, rows, row_visible); }
int GridExtent::NextColumn(int column) const { return NextShown(column, columns, column_visible); }
int GridExtent::PreviousColumn(int column, int floor) const {
    return PreviousShown(column, floor, columns, column_visible);
}

NavigationStep Navigate(const GridExtent& grid, CellId focus, NavigationKey key) {
    NavigationStep step{focus};
    // An invalid or out-of-range focus is returned unchanged, with both flags false.
    if (!focus.IsValid() || focus.row >= grid.rows || focus.column >= grid.columns) return step;
    auto move_to = [&](int row, int column) {
        // A -1 from any scanner leaves the focus as it was, so an arrow at the edge does nothing.
        if (row >= 0 && column >= 0) step.focus = {row, column};
    };
    // Tab past the end of a row goes on in the next one; past the last cell, to the dialog.
    auto wrap_to = [&](int row, int column) {
        if (row < 0 || column < 0) {
            step.to_dialog = true;
            return;
        }
        move_to(row, column);
        step.wrapped = true;
    };
    switch (key) {
    case NavigationKey::kLeft:
        move_to(focus.row, grid.PreviousColumn(focus.column, grid.fixed_columns));
        break;
    case NavigationKey::kRight:
        // Starting from at least fixed_columns-1 lets a focus inside the fixed columns jump
        // straight to the first scrolled column. With 2 fixed columns and focus at column 0, the
        // scan starts after column 1.
        move_to(focus.row, grid.NextColumn(std::max(focus.column, grid.fixed_columns - 1)));
        break;
    case NavigationKey::kUp:
        move_to(grid.PreviousRow(focus.row, grid.fixed_rows), focus.column);
        break;
    case NavigationKey::kDown:
        move_to(grid.NextRow(std::max(focus.row, grid.fixed_rows - 1)), focus.column);
        break;
    case NavigationKey::kTab: {
        const int next = grid.NextColumn(focus.column);
        if (next >= 0) {
            move_to(focus.row, next);
            break;
        }
        // With no shown column to the right, Tab goes to the first scrolled column of the next
        // shown row. With no such row, wrap_to sets to_dialog and the focus stays.
        wrap_to(grid.NextRow(std::max(focus.row, grid.fixed_rows - 1)), grid.FirstScrolledColumn());
        break;
    }
    case NavigationKey::kShiftTab: {
        const int previous = grid.PreviousColumn(focus.column, grid.fixed_columns);
        if (previous >= 0) {
            move_to(focus.row, previous);
            break;
        }
        // Shift+Tab mirrors Tab, going to the previous shown row's last column, or to the dialog
        // above the first scrolled row.
        wrap_to(grid.PreviousRow(focus.row, grid.fixed_rows), grid.LastColumn());
        break;
    }
    case NavigationKey::kHome:
        move_to(focus.row, grid.FirstScrolledColumn());
        break;
    case NavigationKey::kEnd:
        move_to(focus.row, grid.LastColumn());
        break;
    case NavigationKey::kControlHome:
        move_to(grid.FirstScrolledRow(), grid.FirstScrolledColumn());
        break;
    case NavigationKey::kControlEnd:
        move_to(grid.LastRow(), grid.LastColumn());
        break;
    }
    return step;
}

}  // namespace zandor::grid
