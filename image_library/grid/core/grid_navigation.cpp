#include "image_library/grid/core/grid_navigation.h"

#include <algorithm>

namespace zandor::grid {

int GridExtent::NextRow(int row) const {
    for (int r = std::max(row + 1, 0); r < rows; ++r)
        if (row_visible(r)) return r;
    return -1;
}

int GridExtent::PreviousRow(int row, int floor) const {
    for (int r = std::min(row, rows) - 1; r >= std::max(floor, 0); --r)
        if (row_visible(r)) return r;
    return -1;
}

int GridExtent::NextColumn(int column) const {
    for (int c = std::max(column + 1, 0); c < columns; ++c)
        if (column_visible(c)) return c;
    return -1;
}

int GridExtent::PreviousColumn(int column, int floor) const {
    for (int c = std::min(column, columns) - 1; c >= std::max(floor, 0); --c)
        if (column_visible(c)) return c;
    return -1;
}

NavigationStep Navigate(const GridExtent& grid, CellId focus, NavigationKey key) {
    NavigationStep step{focus};
    if (!focus.IsValid() || focus.row >= grid.rows || focus.column >= grid.columns) return step;
    auto move_to = [&](int row, int column) {
        if (row >= 0 && column >= 0) step.focus = {row, column};
    };
    switch (key) {
    case NavigationKey::kLeft:
        move_to(focus.row, grid.PreviousColumn(focus.column, grid.fixed_columns));
        break;
    case NavigationKey::kRight:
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
        const int row = grid.NextRow(std::max(focus.row, grid.fixed_rows - 1));
        const int column = grid.FirstScrolledColumn();
        if (row < 0 || column < 0) {
            step.to_dialog = true;
            break;
        }
        move_to(row, column);
        step.wrapped = true;
        break;
    }
    case NavigationKey::kShiftTab: {
        const int previous = grid.PreviousColumn(focus.column, grid.fixed_columns);
        if (previous >= 0) {
            move_to(focus.row, previous);
            break;
        }
        const int row = grid.PreviousRow(focus.row, grid.fixed_rows);
        const int column = grid.LastColumn();
        if (row < 0 || column < 0) {
            step.to_dialog = true;
            break;
        }
        move_to(row, column);
        step.wrapped = true;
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
