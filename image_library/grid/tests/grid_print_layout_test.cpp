#include "image_library/grid/core/grid_print_layout.h"

#include <gtest/gtest.h>

using namespace zandor::grid;

namespace {

PrintMetrics Metrics() { return PrintMetrics{10, 20}; }  // 10 x 20 characters; header, footer 40, gaps 20, margins 80

// A printer page 800 x 1000 pixels at 200 dpi; the screen 96 dpi.
PrintDevice Device() { return PrintDevice{800, 1000, 200, 200, 96, 96}; }

PrintGrid Grid(int rows, int row_height, int columns, int column_width, int fixed_rows = 1, int fixed_columns = 1) {
    return PrintGrid{std::vector<int>(rows, row_height), std::vector<int>(columns, column_width), fixed_rows, fixed_columns};
}

// Every scrolling row once, in order, over the pages of the first column band.
void ExpectRowsCoveredOnce(const PrintPageLayout& layout, const PrintGrid& grid) {
    int next = grid.fixed_rows;
    for (int p = 0; p < layout.PageCount(); p += layout.column_bands) {
        EXPECT_EQ(layout.pages[p].first_row, next);
        next = layout.pages[p].last_row + 1;
    }
    EXPECT_EQ(next, static_cast<int>(grid.row_heights.size()));
}

}  // namespace

TEST(PrintPageLayout, FooterShowsPageOfPages) {
    EXPECT_EQ(PageFooterText(2, 5), "Page 2 of 5");
    EXPECT_EQ(PageFooterText(1, 1), "Page 1 of 1");
}

TEST(PrintPageLayout, ScaledToWidthPagesFollowThePrinterAspectAndRepeatHeadings) {
    // Width 5 x 168 + 80 = 920; height 920 x 1000 / 800 = 1150; body 1150 - 40 - 40 - 40 - 30 = 1000.
    PrintGrid grid = Grid(1 + 97, 50, 5, 168);
    grid.row_heights[0] = 30;
    const PrintPageLayout layout = LayOutPrintPages(grid, Metrics(), Device(), false);
    ASSERT_TRUE(layout.ok);
    EXPECT_EQ(layout.page_width, 920);
    EXPECT_EQ(layout.page_height, 1150);
    EXPECT_EQ(layout.body_height, 1000);
    EXPECT_EQ(layout.BodyTop(), 60);
    EXPECT_EQ(layout.FooterTop(), 1110);
    // 20 rows of 50 per page, 97 rows: 5 pages, the last with 17.
    ASSERT_EQ(layout.PageCount(), 5);
    EXPECT_EQ(layout.pages[1].first_row, 21);
    EXPECT_EQ(layout.pages[1].last_row, 40);
    EXPECT_EQ(layout.pages[4].last_row, 97);
    for (const PageBand& page : layout.pages) {
        EXPECT_EQ(page.first_column, 1);
        EXPECT_EQ(page.last_column, 4);
    }
    ExpectRowsCoveredOnce(layout, grid);
}

TEST(PrintPageLayout, ARowTallerThanThePageGetsAPageOfItsOwnAndHiddenRowsTakeNoRoom) {
    PrintGrid grid = Grid(1 + 6, 250, 5, 168);
    grid.row_heights[0] = 30;
    grid.row_heights[3] = 5000;  // far beyond the 1000 of the body
    grid.row_heights[5] = 0;
    const PrintPageLayout layout = LayOutPrintPages(grid, Metrics(), Device(), false);
    ASSERT_TRUE(layout.ok);
    // Bands: 1-2 (500), 3 alone (clipped), 4-6 (250 + 0 + 250).
    ASSERT_EQ(layout.PageCount(), 3);
    EXPECT_EQ(layout.pages[1].first_row, 3);
    EXPECT_EQ(layout.pages[1].last_row, 3);
    EXPECT_EQ(layout.pages[2].first_row, 4);
    EXPECT_EQ(layout.pages[2].last_row, 6);
    ExpectRowsCoveredOnce(layout, grid);
}

TEST(PrintPageLayout, ANarrowGridIsPrintedAtLeastEightyCharactersWide) {
    const PrintPageLayout layout = LayOutPrintPages(Grid(5, 20, 2, 30), Metrics(), Device(), false);
    ASSERT_TRUE(layout.ok);
    EXPECT_EQ(layout.page_width, 800);
    EXPECT_EQ(layout.page_height, 1000);
}

TEST(PrintPageLayout, AGridWithoutScrollingRowsPrintsOnePage) {
    for (const PrintGrid& grid : {Grid(0, 20, 0, 50, 0, 0), Grid(2, 20, 3, 50, 2, 1)}) {
        const PrintPageLayout layout = LayOutPrintPages(grid, Metrics(), Device(), false);
        ASSERT_TRUE(layout.ok);
        ASSERT_EQ(layout.PageCount(), 1);
        EXPECT_GT(layout.pages[0].first_row, layout.pages[0].last_row);
    }
}

TEST(PrintPageLayout, NothingFittingFailsInsteadOfPrintingNoPages) {
    // Fixed rows taller than the page body.
    EXPECT_FALSE(LayOutPrintPages(Grid(10, 1000, 3, 50, 2, 0), Metrics(), Device(), false).ok);
    // No printer font, no page.
    EXPECT_FALSE(LayOutPrintPages(Grid(10, 20, 3, 50), PrintMetrics{0, 0}, Device(), false).ok);
    EXPECT_FALSE(LayOutPrintPages(Grid(10, 20, 3, 50), Metrics(), PrintDevice{}, false).ok);
    // At a fixed scale, fixed columns wider than the page.
    EXPECT_FALSE(LayOutPrintPages(Grid(10, 20, 3, 400, 1, 2), Metrics(), Device(), true).ok);
    // Sizes that leave 32 bits.
    EXPECT_FALSE(LayOutPrintPages(Grid(3, 20, 4, 0x30000000), Metrics(), Device(), false).ok);
}

TEST(PrintPageLayout, FixedScaleSplitsColumnsIntoBandsAfterTheFixedColumns) {
    // Page 800 x 96 / 200 x 3 / 4 = 288 wide, 1000 -> 360 high; columns: room 288 - 80 - 40 = 168.
    PrintGrid grid = Grid(1 + 10, 20, 1 + 6, 60);
    grid.column_widths[0] = 40;
    grid.column_widths[4] = 500;  // wider than a band: alone, clipped
    const PrintPageLayout layout = LayOutPrintPages(grid, Metrics(), Device(), true);
    ASSERT_TRUE(layout.ok);
    EXPECT_EQ(layout.page_width, 288);
    EXPECT_EQ(layout.page_height, 360);
    EXPECT_EQ(layout.body_width, 168);
    // Column bands 1-2, 3, 4, 5-6; body 360 - 120 - 20 = 220 holds the 10 rows.
    ASSERT_EQ(layout.column_bands, 4);
    ASSERT_EQ(layout.PageCount(), 4);
    const int bands[4][2] = {{1, 2}, {3, 3}, {4, 4}, {5, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.pages[i].first_column, bands[i][0]);
        EXPECT_EQ(layout.pages[i].last_column, bands[i][1]);
        EXPECT_EQ(layout.pages[i].first_row, 1);
        EXPECT_EQ(layout.pages[i].last_row, 10);
    }
}
