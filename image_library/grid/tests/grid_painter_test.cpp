// Painting onto a recording canvas: what a never-set cell draws, hidden rows,
// grid lines off, fixed-cell edges, the sort mark, images, and the notification
// sequence of a virtual grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "image_library/grid/core/grid_painter.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

using testing::DrawOp;
using testing::FakePlatform;
using testing::RecordingCanvas;
using testing::RecordingGrid;

// Fixture giving each test 6 rows by 4 columns with one fixed row and one fixed column; cells use
// the default sizes of 26 by 84.
class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(grid_.SetRowCount(6));
        ASSERT_TRUE(grid_.SetColumnCount(4));
        ASSERT_TRUE(grid_.SetFixedRowCount(1));
        ASSERT_TRUE(grid_.SetFixedColumnCount(1));
    }
    // What drawing one cell puts on the canvas.
    std::vector<DrawOp> DrawCell(int row, int column) {
        // A fresh canvas for each call, so the returned ops are only this cell's drawing.
        RecordingCanvas canvas;
        Rect rect;
        EXPECT_TRUE(grid_.GetCellRect(row, column, rect));
        grid_.GetCell(row, column)->Draw(canvas, row, column, rect, false);
        return canvas.ops;
    }
    // Keeps only the text ops, in drawing order.
    const std::vector<DrawOp> TextOf(const std::vector<DrawOp>& ops) {
        std::vector<DrawOp> texts;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(texts), [](const DrawOp& op) { return op.kind == DrawOp::kText; });
        return texts;
    }
    FakePlatform platform_;
    RecordingGrid grid_;
};

TEST_F(PainterTest, ANeverSetCellDrawsLikeItsDefaultCellAndTheMarkerRestoresIt) {
    grid_.SetItemText(2, 2, "same");
    const std::vector<DrawOp> never_set = DrawCell(2, 2);
    // Only the font and the text: the background is the erased default one.
    ASSERT_EQ(never_set.size(), 2u);
    const CGridDefaultCell& defaults = *grid_.GetDefaultCell(false, false);
    // The first op selects the font and carries its face name.
    EXPECT_EQ(never_set[0].text, defaults.GetFont()->face_name);
    EXPECT_EQ(never_set[1].colour, defaults.GetTextColour());
    // The text is drawn with the default format plus kNoPrefix.
    EXPECT_EQ(never_set[1].format, defaults.GetFormat() | format::kNoPrefix);
    Rect rect;
    grid_.GetCellRect(2, 2, rect);
    // The text rectangle is the cell rectangle shrunk by the margin, then extended.
    EXPECT_EQ(never_set[1].rect, rect.Deflated(defaults.GetMargin()).Extended());

    CGridCellBase& cell = *grid_.GetCell(2, 2);
    cell.SetBackColour(Rgb(250, 0, 0));
    // Once a colour is set, drawing starts with a fill of the extended rectangle.
    EXPECT_EQ(DrawCell(2, 2).front(), (DrawOp{DrawOp::kFill, rect.Extended(), Rgb(250, 0, 0)}));
    cell.SetBackColour(kDefaultColour);
    // Putting back the marker restores exactly the never-set sequence.
    EXPECT_EQ(DrawCell(2, 2), never_set);
}

TEST_F(PainterTest, SelectionAndFocusColours) {
    grid_.SetItemText(2, 2, "x");
    Rect rect;
    grid_.GetCellRect(2, 2, rect);
    const Colour highlight = platform_.GetSystemColour(SystemColour::kHighlight);
    const Colour highlight_text = platform_.GetSystemColour(SystemColour::kHighlightText);

    // A selected cell fills with the highlight colour and draws its text in the highlight-text
    // colour.
    grid_.SelectCell({2, 2}, true);
    std::vector<DrawOp> ops = DrawCell(2, 2);
    EXPECT_EQ(ops.front(), (DrawOp{DrawOp::kFill, rect.Extended(), highlight}));
    EXPECT_EQ(TextOf(ops).at(0).colour, highlight_text);

    grid_.SetFocusCell({2, 2});
    ops = DrawCell(2, 2);
    EXPECT_EQ(ops.at(0), (DrawOp{DrawOp::kFill, rect.Extended(), highlight}));
    // When focused as well, the fill is followed by a frame on the unextended rectangle in the
    // highlight-text colour.
    EXPECT_EQ(ops.at(1), (DrawOp{DrawOp::kFrame, rect, highlight_text}));

    grid_.SelectCell({2, 2}, false);
    ops = DrawCell(2, 2);
    // Focused but not selected: there is no fill, and the frame uses the default text colour.
    EXPECT_EQ(ops.at(0), (DrawOp{DrawOp::kFrame, rect, grid_.GetDefaultCell(false, false)->GetTextColour()}));

    grid_.SetGridLines(GridLines::kNone);  // the frame then takes in the grid-line pixel
    EXPECT_EQ(DrawCell(2, 2).at(0).rect, rect.Extended());
    grid_.Options().frame_focus_cell = false;
    // With the frame turned off, drawing starts straight at the font.
    EXPECT_EQ(DrawCell(2, 2).at(0).kind, DrawOp::kFont);
}

TEST_F(PainterTest, FixedCellsAreRaisedOrSunkenWithGridLinesAndFlatWithout) {
    auto count = [](const std::vector<DrawOp>& ops, DrawOp::Kind kind) {
        return std::count_if(ops.begin(), ops.end(), [&](const DrawOp& op) { return op.kind == kind; });
    };
    // With grid lines on, a heading cell draws four lines.
    EXPECT_EQ(count(DrawCell(0, 2), DrawOp::kLine), 4);
    // Focus at (3, 2) sinks the heading of column 2 and the heading of row 3, but not the heading
    // of column 1.
    grid_.SetFocusCell({3, 2});
    EXPECT_EQ(count(DrawCell(0, 2), DrawOp::kSunkenEdge), 1) << "heading of the focus column";
    EXPECT_EQ(count(DrawCell(3, 0), DrawOp::kSunkenEdge), 1) << "heading of the focus row";
    EXPECT_EQ(count(DrawCell(0, 1), DrawOp::kSunkenEdge), 0);

    grid_.SetGridLines(GridLines::kNone);
    std::vector<DrawOp> flat = DrawCell(0, 2);
    // Without grid lines, a heading draws neither lines nor sunken edges.
    EXPECT_EQ(count(flat, DrawOp::kLine) + count(flat, DrawOp::kSunkenEdge), 0);
    grid_.SelectCell({2, 2}, true);
    grid_.SetFocusCell({-1, -1});
    Rect rect;
    grid_.GetCellRect(2, 2, rect);
    // A selected cell's fill grows by one on the right and at the bottom, covering the place where
    // a grid line would be.
    EXPECT_EQ(DrawCell(2, 2).front().rect, (Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1}));
}

TEST_F(PainterTest, ImagesAndTheSortMarkMakeRoomForTheText) {
    // A 16 by 16 image and a sort mark share a heading that is 120 wide and 40 high.
    grid_.SetImageListSize({16, 16});
    grid_.SetColumnWidth(2, 120);
    grid_.SetRowHeight(0, 40);
    grid_.SetItemImage(0, 2, 4);
    grid_.SetItemText(0, 2, "Name");
    grid_.SetSortColumn(2);
    Rect rect;
    grid_.GetCellRect(0, 2, rect);
    const std::int32_t margin = grid_.GetDefaultCell(true, false)->GetMargin();
    const Rect inner = rect.Deflated(1).Deflated(margin);  // 3D edge, then the margin
    std::vector<DrawOp> ops = DrawCell(0, 2);
    std::vector<DrawOp> images, marks, texts;
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::kImage) images.push_back(op);
        if (op.kind == DrawOp::kPolyline) marks.push_back(op);
        if (op.kind == DrawOp::kText) texts.push_back(op);
    }
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].image, 4);
    // The image sits at the top left of the inner rectangle.
    EXPECT_EQ(images[0].rect.left, inner.left);
    EXPECT_EQ(images[0].rect.top, inner.top);
    ASSERT_EQ(marks.size(), 2u) << "outline and its highlight";
    // s is the side of the sort mark. The mark sits in the bottom right of the inner rectangle, 2
    // above its bottom edge.
    const std::int32_t s = testing::kLineHeight - 4;
    EXPECT_EQ(marks[1].rect, (Rect{inner.right - s, inner.bottom - 2 - s, inner.right, inner.bottom - 2}));
    EXPECT_EQ(marks[1].colour, platform_.GetSystemColour(SystemColour::kButtonShadow));
    ASSERT_EQ(texts.size(), 1u);
    // The text starts after the image (16), one margin and one more, and ends one past the mark's
    // left edge.
    EXPECT_EQ(texts[0].rect, (Rect{inner.left + 16 + margin + 1, inner.top, inner.right - s + 1, inner.bottom + 1}));

    // Descending: the apex at the bottom; not in other rows of the column.
    grid_.SetSortAscending(false);
    const std::vector<DrawOp> descending = DrawCell(0, 2);
    EXPECT_EQ(std::count_if(descending.begin(), descending.end(),
                            [](const DrawOp& op) { return op.kind == DrawOp::kPolyline; }), 2);
    grid_.SetItemText(2, 2, "value");
    // The mark appears only in the heading, not in row 2 of the same column.
    for (const DrawOp& op : DrawCell(2, 2)) EXPECT_NE(op.kind, DrawOp::kPolyline);

    // An image larger than the cell is left out.
    grid_.SetImageListSize({200, 16});
    // At 200 wide the image is larger than the cell, so no image op is drawn.
    for (const DrawOp& op : DrawCell(0, 2)) EXPECT_NE(op.kind, DrawOp::kImage);
}

TEST_F(PainterTest, AZeroHeightRowIsNotDrawn) {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) grid_.SetItemText(r, c, std::to_string(r) + "/" + std::to_string(c));
    // Row 3 and column 2 are hidden by giving them zero size.
    grid_.SetRowHeight(3, 0);
    grid_.SetColumnWidth(2, 0);
    RecordingCanvas canvas;
    PaintGridCells(grid_, canvas, {0, 0, 400, 300});
    std::vector<std::string> drawn;
    for (const DrawOp& op : canvas.Of(DrawOp::kText)) drawn.push_back(op.text);
    // Six rows less one and four columns less one leave 5 × 3 = 15 texts.
    EXPECT_EQ(drawn.size(), 5u * 3u);
    for (const std::string& text : drawn) {
        EXPECT_NE(text.substr(0, 2), "3/");
        EXPECT_EQ(text.find("/2"), std::string::npos);
    }
    // Cells are drawn in four passes: corner, fixed column, fixed row, scrolling cells.
    EXPECT_EQ(drawn.front(), "0/0");
    EXPECT_EQ(drawn[1], "1/0");
    EXPECT_EQ(drawn[5], "0/1");
    EXPECT_EQ(drawn[7], "1/1");
}

TEST_F(PainterTest, GridLinesRunAlongTheScrollingCellsOnly) {
    RecordingCanvas canvas;
    PaintGridCells(grid_, canvas, {0, 0, 400, 300});
    const std::vector<DrawOp> lines = canvas.Of(DrawOp::kLine);
    std::vector<DrawOp> grid_lines;
    // Filtering by the grid-line colour separates grid lines from the lines of the heading edges.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(grid_lines),
                 [&](const DrawOp& op) { return op.colour == grid_.GetGridLineColour(); });
    // Three scrolling columns and five scrolling rows.
    ASSERT_EQ(grid_lines.size(), 8u);
    const int fixed_width = static_cast<int>(grid_.GetFixedColumnWidth());
    const int fixed_height = static_cast<int>(grid_.GetFixedRowHeight());
    // The first vertical line sits on the last pixel of the first scrolling column, fixed_width +
    // 84 - 1, and runs down five rows of 26.
    EXPECT_EQ(grid_lines[0].rect, (Rect{fixed_width + 84 - 1, fixed_height, fixed_width + 84 - 1, fixed_height + 5 * 26}));
    // The first horizontal line sits at 25, the last pixel of a 26-high row, and spans three
    // columns of 84.
    EXPECT_EQ(grid_lines[3].rect, (Rect{fixed_width, fixed_height + 25, fixed_width + 3 * 84, fixed_height + 25}));

    grid_.SetGridLines(GridLines::kHorizontal);
    RecordingCanvas horizontal;
    PaintGridCells(grid_, horizontal, {0, 0, 400, 300});
    // Taking away the heading lines leaves only the five horizontal grid lines.
    EXPECT_EQ(horizontal.Of(DrawOp::kLine).size() - (lines.size() - grid_lines.size()), 5u);
}

TEST_F(PainterTest, EraseFillsEachRegionWithItsDefaultBackground) {
    grid_.GetDefaultCell(true, true)->SetBackColour(Rgb(1, 0, 0));
    grid_.GetDefaultCell(false, true)->SetBackColour(Rgb(2, 0, 0));
    grid_.GetDefaultCell(true, false)->SetBackColour(Rgb(3, 0, 0));
    grid_.GetDefaultCell(false, false)->SetBackColour(Rgb(4, 0, 0));
    RecordingCanvas canvas;
    EraseGridBackground(grid_, canvas);
    const std::vector<DrawOp>& fills = canvas.ops;
    // There are four region fills, then two strips of grid background: one to the right of the
    // cells and one below them.
    ASSERT_EQ(fills.size(), 6u);
    const int w = 84, h = 26;
    // The corner is 84 by 26. The fixed column runs down to 6 × 26 = 156, and the fixed row runs
    // across to 4 × 84 = 336.
    EXPECT_EQ(fills[0], (DrawOp{DrawOp::kFill, {0, 0, w, h}, Rgb(1, 0, 0)}));
    EXPECT_EQ(fills[1], (DrawOp{DrawOp::kFill, {0, h, w, 6 * h}, Rgb(2, 0, 0)}));
    EXPECT_EQ(fills[2], (DrawOp{DrawOp::kFill, {w, 0, 4 * w, h}, Rgb(3, 0, 0)}));
    EXPECT_EQ(fills[3], (DrawOp{DrawOp::kFill, {w, h, 4 * w, 6 * h}, Rgb(4, 0, 0)}));
    // The strip right of the cells covers the full height of 300; the strip below them stops at
    // 336.
    EXPECT_EQ(fills[4], (DrawOp{DrawOp::kFill, {4 * w, 0, 400, 300}, grid_.GetGridBackColour()}));
    EXPECT_EQ(fills[5], (DrawOp{DrawOp::kFill, {0, 6 * h, 4 * w, 300}, grid_.GetGridBackColour()}));
}

TEST(VirtualPainting, OneRequestPerDrawnCellBetweenTwoCacheHints) {
    FakePlatform platform;
    RecordingGrid grid;
    grid.SetVirtualMode(true);
    ASSERT_TRUE(grid.SetRowCount(1'000'000));
    ASSERT_TRUE(grid.SetColumnCount(10));
    ASSERT_TRUE(grid.SetFixedRowCount(1));
    ASSERT_TRUE(grid.SetFixedColumnCount(1));
    // Row 2 gets zero height, so it is never drawn.
    grid.SetRowHeight(2, 0);
    // Dragging the thumb to 500,000 × 26 scrolls near row 500,000.
    grid.Scroll(Axis::kVertical, ScrollCommand::kThumbTrack, 500'000 * 26);
    grid.sent.clear();
    RecordingCanvas canvas;
    PaintGridCells(grid, canvas, {0, 0, 400, 300});

    const CellRange visible = grid.GetVisibleNonFixedCellRange();
    ASSERT_GE(grid.sent.size(), 3u);
    // Painting opens with a cache hint for the visible scrolling range and closes with a hint
    // whose range is all -1.
    EXPECT_EQ(grid.sent.front().code, notify::kCacheHint);
    EXPECT_EQ(grid.sent.front().range, visible);
    EXPECT_EQ(grid.sent.back().code, notify::kCacheHint);
    EXPECT_EQ(grid.sent.back().range, (CellRange{-1, -1, -1, -1}));
    // 400 x 300 shows 12 rows (11 scrolling, the last cut) and 5 columns (4 scrolling, the last cut).
    const std::size_t rows = 1 + static_cast<std::size_t>(visible.max_row - visible.min_row + 1);
    const std::size_t columns = 1 + static_cast<std::size_t>(visible.max_column - visible.min_column + 1);
    // One display request per drawn cell, plus the two hints.
    EXPECT_EQ(grid.sent.size(), rows * columns + 2);
    for (std::size_t i = 1; i + 1 < grid.sent.size(); ++i) {
        EXPECT_EQ(grid.sent[i].code, notify::kGetDisplayInfo);
        EXPECT_NE(grid.sent[i].row, 2);
    }
    // The scroll really moved far down, past row 400,000.
    EXPECT_GT(visible.min_row, 400'000);
}

}  // namespace
}  // namespace zandor::grid
