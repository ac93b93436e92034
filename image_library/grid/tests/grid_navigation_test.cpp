/*
 * Navigate maps a focus cell and a key to a NavigationStep: the new focus, and flags telling
 * whether focus leaves for the dialog or wrapped onto another row. The GridExtent passed in gives
 * the row and column counts, the fixed counts and two visibility predicates. The cases cover
 * skipping hidden rows and columns, staying out of the fixed area, Tab wrapping, the hand-off to
 * the dialog at either end, and a grid with no visible scrolling row.
 */
#include "image_library/grid/core/grid_navigation.h"

#include <gtest/gtest.h>

#include <set>

using namespace zandor::grid;

TEST(GridNavigation, KeysSkipHiddenRowsAndColumnsAndStayOutOfTheFixedArea) {
    // 7 rows x 6 columns, one fixed row and column; row 3, row 6 and column 2, column 5 hidden.
    const std::set<int> hidden_rows{3, 6}, hidden_columns{2, 5};
    // The arguments are the row count, column count, fixed rows, fixed columns, then the row and
    // column visibility tests.
    GridExtent grid{7, 6, 1, 1, [&](int r) { return !hidden_rows.count(r); },
                    [&](int c) { return !hidden_columns.count(c); }};
    using K = NavigationKey;
    // One row of the table: start, key, expected focus, and the two flags the step should carry.
    struct Case {
        CellId from;
        NavigationKey key;
        CellId to;
        bool to_dialog = false, wrapped = false;
    } cases[] = {
        {{2, 1}, K::kRight, {2, 3}},
        {{2, 3}, K::kLeft, {2, 1}},
        {{2, 1}, K::kLeft, {2, 1}},  // never into the fixed column
        {{2, 3}, K::kDown, {4, 3}},
        {{4, 3}, K::kUp, {2, 3}},
        {{1, 3}, K::kUp, {1, 3}},  // never into the fixed row
        {{5, 3}, K::kDown, {5, 3}},  // the last visible row
        {{2, 4}, K::kTab, {4, 1}, false, true},   // after the last visible column: next visible row
        {{5, 4}, K::kTab, {5, 4}, true},          // after the last cell: the dialog's
        {{4, 1}, K::kShiftTab, {2, 4}, false, true},
        {{1, 1}, K::kShiftTab, {1, 1}, true},
        {{4, 3}, K::kHome, {4, 1}},
        {{4, 1}, K::kEnd, {4, 4}},
        {{4, 3}, K::kControlHome, {1, 1}},
        {{2, 3}, K::kControlEnd, {5, 4}},
        {{-1, -1}, K::kRight, {-1, -1}},
    };
    for (const Case& c : cases) {
        // Every case runs against the same extent, so each one is independent of the others.
        const NavigationStep step = Navigate(grid, c.from, c.key);
        EXPECT_EQ(step.focus, c.to) << int(c.key) << " from " << c.from.row << "," << c.from.column;
        EXPECT_EQ(step.to_dialog, c.to_dialog) << int(c.key);
        EXPECT_EQ(step.wrapped, c.wrapped) << int(c.key);
    }
}

TEST(GridNavigation, AGridOfHiddenRowsOnlyGoesNowhere) {
    // Only row 0 is visible, and it is fixed, so no scrolling row can be found.
    GridExtent grid{3, 3, 1, 1, [](int r) { return r == 0; }, [](int) { return true; }};
    EXPECT_EQ(grid.FirstScrolledRow(), -1);
    EXPECT_EQ(grid.LastRow(), -1);
    // Tab still moves along the columns of the current row, and from the last column it hands
    // focus to the dialog.
    EXPECT_TRUE(Navigate(grid, {1, 1}, NavigationKey::kTab).focus == (CellId{1, 2}));
    EXPECT_TRUE(Navigate(grid, {1, 2}, NavigationKey::kTab).to_dialog);
    // Control+Home has no visible scrolling row to go to, so the focus stays where it was.
    EXPECT_EQ(Navigate(grid, {1, 1}, NavigationKey::kControlHome).focus, (CellId{1, 1}));
}

TEST(GridNavigation, DownFromAFixedRowGoesToTheFirstScrolledRow) {
    GridExtent grid{5, 5, 1, 1, [](int) { return true; }, [](int) { return true; }};
    // Down from fixed row 0 lands in row 1, the first scrolling row.
    EXPECT_EQ(Navigate(grid, {0, 2}, NavigationKey::kDown).focus, (CellId{1, 2}));
}
