// Layout: cell rectangles and first visible cells against a plain reference
// over tables of sizes with hidden rows and columns and fixed areas; scroll
// bar decisions; scrolling; making a cell visible; auto-sizing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image_library/grid/core/grid_layout.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

using testing::FakePlatform;
using testing::RecordingGrid;

// The layout written out the slow way, from the sizes alone.
struct ReferenceLayout {
    // Sizes per row and column, with the leading fixed counts, are all the reference uses.
    std::vector<int> heights, widths;
    int fixed_rows = 0, fixed_columns = 0;

    // Sums the sizes from `first` up to, but not including, `last_exclusive`.
    static int Sum(const std::vector<int>& sizes, int first, int last_exclusive) {
        int sum = 0;
        for (int i = first; i < last_exclusive; ++i) sum += sizes[i];
        return sum;
    }
    // Returns the first scrolling index whose preceding scrolling sizes reach `position`. With
    // sizes {20, 20, 20, 0, 35}, 1 fixed and position 40, index 3 has 20 + 20 = 40 before it, so
    // the result is 3. When every index is fixed, it returns the count; past the end, it returns
    // the last index.
    static int First(const std::vector<int>& sizes, int fixed, int position) {
        const int count = static_cast<int>(sizes.size());
        if (count <= fixed) return fixed;
        for (int i = fixed; i < count; ++i)
            if (Sum(sizes, fixed, i) >= position) return i;
        return count - 1;
    }
    // Left or top of index `i` given the first visible scrolling index; false when scrolled off.
    static bool Start(const std::vector<int>& sizes, int fixed, int first, int i, int& start) {
        if (i < fixed) {
            start = Sum(sizes, 0, i);
            return true;
        }
        if (i < first) return false;
        start = Sum(sizes, 0, fixed) + Sum(sizes, first, i);
        return true;
    }
};

TEST(GridLayoutGeometry, MatchesTheReferenceOverTablesOfSizes) {
    FakePlatform platform;
    // A fixed seed makes every run use the same 24 tables.
    std::mt19937 random(2024);
    for (int table = 0; table < 24; ++table) {
        RecordingGrid grid;
        ReferenceLayout reference;
        const int rows = 1 + static_cast<int>(random() % 30), columns = 1 + static_cast<int>(random() % 12);
        ASSERT_TRUE(grid.SetRowCount(rows));
        ASSERT_TRUE(grid.SetColumnCount(columns));
        // The remainder keeps the fixed count at or below the count. With one row, 2 % 2 gives 0.
        reference.fixed_rows = static_cast<int>(random() % 3) % (rows + 1);
        reference.fixed_columns = static_cast<int>(random() % 3) % (columns + 1);
        ASSERT_TRUE(grid.SetFixedRowCount(reference.fixed_rows));
        ASSERT_TRUE(grid.SetFixedColumnCount(reference.fixed_columns));
        for (int r = 0; r < rows; ++r) {
            // One size in five is 0, so hidden rows and columns are included.
            int h = random() % 5 == 0 ? 0 : 5 + static_cast<int>(random() % 40);
            grid.SetRowHeight(r, h);
            reference.heights.push_back(h);
        }
        for (int c = 0; c < columns; ++c) {
            int w = random() % 5 == 0 ? 0 : 10 + static_cast<int>(random() % 90);
            grid.SetColumnWidth(c, w);
            reference.widths.push_back(w);
        }
        for (int step = 0; step < 8; ++step) {
            grid.SetScrollPos(Axis::kVertical, random() % 600);
            grid.SetScrollPos(Axis::kHorizontal, random() % 900);
            // The grid may clamp the positions it was given, so the reference works from the
            // positions read back.
            const int v = grid.GetScrollPos(Axis::kVertical), h = grid.GetScrollPos(Axis::kHorizontal);
            const int first_row = ReferenceLayout::First(reference.heights, reference.fixed_rows, v);
            const int first_column = ReferenceLayout::First(reference.widths, reference.fixed_columns, h);
            ASSERT_EQ(grid.GetTopLeftNonFixedCell(), (CellId{first_row, first_column}))
                << "table " << table << " position " << v << "," << h;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    int top = 0, left = 0;
                    const bool shown =
                        ReferenceLayout::Start(reference.heights, reference.fixed_rows, first_row, r, top) &&
                        ReferenceLayout::Start(reference.widths, reference.fixed_columns, first_column, c, left);
                    Rect rect;
                    ASSERT_EQ(grid.GetCellRect(r, c, rect), shown) << r << "," << c;
                    if (!shown) continue;
                    // Rectangles are inclusive. A 0-wide column gets right = left - 1.
                    ASSERT_EQ(rect, (Rect{left, top, left + reference.widths[c] - 1, top + reference.heights[r] - 1}));
                    // The cell under a point inside a visible cell is that cell.
                    if (reference.widths[c] > 0 && reference.heights[r] > 0)
                        ASSERT_EQ(grid.GetCellFromPoint({rect.right, rect.bottom}), (CellId{r, c}));
                }
            }
        }
    }
}

// The expected bar state for a client of 400 x 300. Max and page are 0 when no bar is shown.
struct ScrollBarCase {
    const char* name;
    int rows, row_height, columns, column_width, fixed_rows, fixed_columns;
    bool vertical, horizontal;
    int vertical_max, vertical_page, horizontal_max, horizontal_page;
};

class ScrollBars : public ::testing::TestWithParam<ScrollBarCase> {};

TEST_P(ScrollBars, AppearWhenTheScrollingCellsOutgrowTheClientArea) {
    FakePlatform platform;
    const ScrollBarCase& c = GetParam();
    RecordingGrid grid;  // client 400 x 300, bars 16 pixels
    ASSERT_TRUE(grid.SetRowCount(c.rows));
    ASSERT_TRUE(grid.SetColumnCount(c.columns));
    ASSERT_TRUE(grid.SetFixedRowCount(c.fixed_rows));
    ASSERT_TRUE(grid.SetFixedColumnCount(c.fixed_columns));
    for (int r = 0; r < c.rows; ++r) grid.SetRowHeight(r, c.row_height);
    for (int col = 0; col < c.columns; ++col) grid.SetColumnWidth(col, c.column_width);
    const ScrollBarState& vertical = grid.GetScrollBar(Axis::kVertical);
    const ScrollBarState& horizontal = grid.GetScrollBar(Axis::kHorizontal);
    EXPECT_EQ(vertical.shown, c.vertical);
    EXPECT_EQ(horizontal.shown, c.horizontal);
    EXPECT_EQ(vertical.max, c.vertical_max);
    EXPECT_EQ(vertical.page, c.vertical_page);
    EXPECT_EQ(horizontal.max, c.horizontal_max);
    EXPECT_EQ(horizontal.page, c.horizontal_page);

    // The same answer with the bars already shown (the client area is then smaller).
    Viewport viewport = grid.GetViewport();
    viewport.vertical_bar_shown = c.vertical;
    viewport.horizontal_bar_shown = c.horizontal;
    viewport.client = {400 - (c.vertical ? 16 : 0), 300 - (c.horizontal ? 16 : 0)};
    grid.SetViewport(viewport);
    grid.ResetScrollBars();
    EXPECT_EQ(grid.GetScrollBar(Axis::kVertical).shown, c.vertical);
    EXPECT_EQ(grid.GetScrollBar(Axis::kHorizontal).shown, c.horizontal);
    EXPECT_EQ(grid.GetScrollBar(Axis::kVertical).page, c.vertical_page);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollBars,
    ::testing::Values(
        ScrollBarCase{"fits", 10, 26, 4, 84, 0, 0, false, false, 0, 0, 0, 0},
        ScrollBarCase{"exactly fills", 10, 30, 4, 100, 0, 0, false, false, 0, 0, 0, 0},
        ScrollBarCase{"tall", 20, 26, 4, 84, 1, 1, true, false, 19 * 26 - 1, 274, 0, 0},
        // 390 wide fits 400, but not beside a vertical bar.
        ScrollBarCase{"vertical pushes horizontal", 20, 26, 3, 130, 0, 0, true, true, 519, 284, 389, 384},
        // 290 high fits 300, but not above a horizontal bar.
        ScrollBarCase{"horizontal pushes vertical", 10, 29, 5, 82, 0, 0, true, true, 289, 284, 409, 384},
        ScrollBarCase{"fixed area fills the client", 20, 26, 20, 84, 12, 1, false, false, 0, 0, 0, 0},
        ScrollBarCase{"only fixed cells", 3, 26, 3, 84, 3, 3, false, false, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ScrollBarCase>& info) {
        // Test names cannot hold spaces, so they become underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

class Scrolling : public ::testing::Test {
protected:
    // 50 rows of 20 and 20 columns of 50, one fixed row and column. Row 3 takes no space and row 4
    // is 35 high.
    void SetUp() override {
        ASSERT_TRUE(grid_.SetRowCount(50));
        ASSERT_TRUE(grid_.SetColumnCount(20));
        ASSERT_TRUE(grid_.SetFixedRowCount(1));
        ASSERT_TRUE(grid_.SetFixedColumnCount(1));
        for (int r = 0; r < 50; ++r) grid_.SetRowHeight(r, 20);
        for (int c = 0; c < 20; ++c) grid_.SetColumnWidth(c, 50);
        grid_.SetRowHeight(3, 0);   // hidden
        grid_.SetRowHeight(4, 35);
    }
    FakePlatform platform_;
    RecordingGrid grid_;
};

TEST_F(Scrolling, LinesFollowTheRowsAndSkipHiddenOnes) {
    EXPECT_TRUE(grid_.Scroll(Axis::kVertical, ScrollCommand::kLineDown));
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 20);
    // One line down moves past row 1, 20 pixels, so row 2 is on top.
    EXPECT_EQ(grid_.GetTopLeftNonFixedCell().row, 2);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kLineDown);  // row 3 is hidden: row 4 comes next
    // At 40 the top is row 3. It is 0 high, so row 4 is the first row with pixels.
    EXPECT_EQ(grid_.GetTopLeftNonFixedCell().row, 3);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kLineDown);
    // The next line moves past row 4's 35 pixels: 40 + 35 = 75, with row 5 on top.
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 75);
    EXPECT_EQ(grid_.GetTopLeftNonFixedCell().row, 5);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kLineUp);  // back over row 4 (35 high)
    // Going up removes row 4's 35 pixels, from 75 back to 40.
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 40);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kLineUp);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kLineUp);
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 0);
    EXPECT_FALSE(grid_.Scroll(Axis::kVertical, ScrollCommand::kLineUp)) << "never below 0";
}

TEST_F(Scrolling, PagesTopBottomAndTheThumbStayInRange) {
    const ScrollBarState& bar = grid_.GetScrollBar(Axis::kVertical);
    ASSERT_TRUE(bar.shown);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kPageDown);
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 300 - 20);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kBottom);
    // Bottom is the last position at which a full page still fits, max + 1 - page. A thumb value
    // beyond it is clamped there.
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), bar.max + 1 - bar.page);
    EXPECT_FALSE(grid_.Scroll(Axis::kVertical, ScrollCommand::kPageDown));
    grid_.Scroll(Axis::kVertical, ScrollCommand::kThumbTrack, 123456);
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), bar.max + 1 - bar.page);
    grid_.Scroll(Axis::kVertical, ScrollCommand::kTop);
    EXPECT_EQ(grid_.GetScrollPos(Axis::kVertical), 0);
}

TEST_F(Scrolling, EnsureVisibleBringsACellWhollyIntoView) {
    grid_.EnsureVisible(30, 15);
    Rect rect;
    ASSERT_TRUE(grid_.GetCellRect(30, 15, rect));
    const Size client = grid_.GetViewport().client;
    EXPECT_LT(rect.bottom, client.height);
    EXPECT_LT(rect.right, client.width);
    // The cell lies wholly inside the client and below the 20-pixel fixed row.
    EXPECT_GE(rect.top, 20);
    // Scrolling one row less would leave it cut off at the bottom.
    EXPECT_GE(rect.bottom + 20, client.height);
    // A cell above the view is scrolled to become the top-left scrolling cell.
    grid_.EnsureVisible(2, 1);
    EXPECT_EQ(grid_.GetTopLeftNonFixedCell(), (CellId{2, 1}));
}

TEST_F(Scrolling, AMillionRowsScrollToTheEnd) {
    grid_.SetVirtualMode(true);
    ASSERT_TRUE(grid_.SetRowCount(1'000'000));
    grid_.EnsureVisible(999'999, 1);
    const CellRange visible = grid_.GetVisibleNonFixedCellRange();
    EXPECT_EQ(visible.max_row, 999'999);
    EXPECT_GT(grid_.GetScrollBar(Axis::kVertical).max, 25'000'000);
    Rect last;
    ASSERT_TRUE(grid_.GetCellRect(999'999, 1, last));
    EXPECT_LT(last.bottom, grid_.GetViewport().client.height);
    // The bottom-left pixel of the last cell hit-tests to that cell after scrolling to the end.
    EXPECT_EQ(grid_.GetCellFromPoint({last.left, last.bottom}), (CellId{999'999, 1}));
}

TEST(AutoSizing, AColumnTakesItsWidestCellOverTheScope) {
    FakePlatform platform;
    RecordingGrid grid;
    ASSERT_TRUE(grid.SetRowCount(3));
    ASSERT_TRUE(grid.SetColumnCount(2));
    ASSERT_TRUE(grid.SetFixedRowCount(1));
    grid.SetItemText(0, 1, "a much longer heading");
    grid.SetItemText(2, 1, "short");
    const int margin = grid.GetDefaultCell(false, false)->GetMargin();
    // kAutoSizeScrolling leaves out the fixed heading, so only "short" counts. The expectations
    // take 6 pixels per character.
    EXPECT_TRUE(grid.AutoSizeColumn(1, kAutoSizeScrolling));
    EXPECT_EQ(grid.GetColumnWidth(1), 5 * 6 + 2 * margin + margin + 1);
    EXPECT_TRUE(grid.AutoSizeColumn(1, kAutoSizeAll));
    // The 21-character heading now sets the width, plus one more pixel for its edge.
    EXPECT_EQ(grid.GetColumnWidth(1), 21 * 6 + 3 * margin + 2) << "the fixed heading adds its edge pixel";
    EXPECT_TRUE(grid.AutoSizeRow(2));
    // A row's height is the text height, 13 here, plus margins and one pixel.
    EXPECT_EQ(grid.GetRowHeight(2), 13 + 2 * margin + 1);
}

TEST(AutoSizing, AnEmptyScopeKeepsTheSize) {
    FakePlatform platform;
    RecordingGrid grid;
    ASSERT_TRUE(grid.SetRowCount(4));
    ASSERT_TRUE(grid.SetColumnCount(3));
    const int width = grid.GetColumnWidth(1), height = grid.GetRowHeight(1);
    // No fixed rows, and only the fixed rows asked for.
    EXPECT_FALSE(grid.AutoSizeColumn(1, kAutoSizeFixed));
    EXPECT_EQ(grid.GetColumnWidth(1), width);
    EXPECT_FALSE(grid.AutoSizeRow(1, kAutoSizeFixed));
    EXPECT_EQ(grid.GetRowHeight(1), height);
    // A hidden column stays hidden.
    grid.SetColumnWidth(2, 0);
    // A 0-wide column is left hidden and the call returns false.
    EXPECT_FALSE(grid.AutoSizeColumn(2));
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
}

TEST(AutoSizing, VirtualCellsAreReadBetweenCacheHints) {
    FakePlatform platform;
    RecordingGrid grid;
    grid.SetVirtualMode(true);
    ASSERT_TRUE(grid.SetRowCount(5));
    ASSERT_TRUE(grid.SetColumnCount(2));
    // Row r gets r + 1 x's, so row 4, with 5 characters, is the widest.
    grid.fill = [](DisplayItem& item) { item.text = std::string(static_cast<std::size_t>(item.row + 1), 'x'); };
    grid.sent.clear();
    ASSERT_TRUE(grid.AutoSizeColumn(0));
    // Seven notifications are sent: an opening hint over rows 0 to 4 of column 0, one request per
    // row, and a closing hint of all -1.
    ASSERT_EQ(grid.sent.size(), 7u);
    EXPECT_EQ(grid.sent.front().range, (CellRange{0, 0, 4, 0}));
    EXPECT_EQ(grid.sent.back().range, (CellRange{-1, -1, -1, -1}));
    EXPECT_EQ(grid.GetColumnWidth(0), 5 * 6 + 3 * grid.GetDefaultCell(false, false)->GetMargin() + 1);
}

}  // namespace
}  // namespace zandor::grid
