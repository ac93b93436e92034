// Where the grid's cells are on screen and how it scrolls: cell rectangles, the
// first visible scrolling row and column, scroll ranges and pages, line and page
// scrolling, making a cell visible, and auto-sizing. Scroll positions are in
// pixels, 32 bits wide. Every lookup goes through the prefix sums of the row
// heights and column widths, so its cost does not grow with the grid.
#pragma once

#include <cstdint>

#include "image_library/grid/core/grid_model.h"

namespace zandor::grid {

enum class Axis { kHorizontal = 0, kVertical = 1 };

enum class ScrollCommand { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom, kThumbTrack, kThumbPosition };

// The client area and the scroll bars' sizes as the window reports them.
struct Viewport {
    Size client;                   // current client area
    bool vertical_bar_shown = false;
    bool horizontal_bar_shown = false;
    std::int32_t vertical_bar_width = 16;
    std::int32_t horizontal_bar_height = 16;
};

struct ScrollBarState {
    bool shown = false;
    std::int32_t max = 0;   // range 0..max (total - 1 when shown, 0 when hidden)
    std::int32_t page = 0;
    std::int32_t position = 0;
    // The largest position the bar can reach.
    std::int32_t Limit() const { return shown && max + 1 > page ? max + 1 - page : 0; }
};

class GridLayout : public GridModel {
public:
    const Viewport& GetViewport() const { return viewport_; }
    void SetViewport(const Viewport& viewport);

    // Recomputes which bars are needed, their ranges and pages, and clamps the positions.
    void ResetScrollBars();
    const ScrollBarState& GetScrollBar(Axis axis) const { return bars_[static_cast<int>(axis)]; }
    std::int32_t GetScrollPos(Axis axis) const { return GetScrollBar(axis).position; }
    // Sets a position (clamped to the bar's reach); true when it moved.
    bool SetScrollPos(Axis axis, std::int64_t position);

    // The first visible scrolling row and column (cached until a position or the bars change).
    CellId GetTopLeftNonFixedCell() const;
    // First and last visible scrolling row and column; the last ones may be cut by the client edge.
    // Invalid when no scrolling row or column is on screen.
    CellRange GetVisibleNonFixedCellRange() const;
    // The rectangle of a cell: left/top at the cell, right/bottom = start + size - 1. False for
    // an invalid cell or a scrolling cell scrolled off before the first visible one.
    bool GetCellRect(std::int32_t row, std::int32_t column, Rect& rect) const;
    bool GetCellOrigin(std::int32_t row, std::int32_t column, Point& origin) const;
    // The cell under a client point; (-1, -1) outside the cells.
    CellId GetCellFromPoint(Point point) const;
    bool IsCellVisible(std::int32_t row, std::int32_t column) const;

    // One scroll step; true when the position changed.
    bool Scroll(Axis axis, ScrollCommand command, std::int32_t track_position = 0);
    // Scrolls until the cell is within the visible range and, where the bars
    // allow, wholly inside the client area.
    void EnsureVisible(std::int32_t row, std::int32_t column);

    // Sizes a column to its widest cell over the rows of the scope (0: the grid's
    // scope); false (size kept) for an invalid or hidden column or an empty scope.
    bool AutoSizeColumn(std::int32_t column, std::uint32_t scope = 0, bool reset_scroll_bars = true) {
        return AutoSizeOne(Axis::kHorizontal, column, scope, reset_scroll_bars);
    }
    bool AutoSizeRow(std::int32_t row, std::uint32_t scope = 0, bool reset_scroll_bars = true) {
        return AutoSizeOne(Axis::kVertical, row, scope, reset_scroll_bars);
    }
    void AutoSizeColumns(std::uint32_t scope = 0);
    void AutoSizeRows(std::uint32_t scope = 0);
    void AutoSize(std::uint32_t scope = 0);

    void OnLayoutChanged() override { ResetScrollBars(); }

protected:
    void DropTopLeftCache() override { top_left_valid_ = false; }
    // The window shows the bars as computed.
    virtual void ApplyScrollBars() {}
    // A scroll position changed: the scrolling area needs repainting.
    virtual void OnScrolled(Axis axis) { (void)axis; }
    // Before any scroll: the window ends an open edit and hides the title tip.
    virtual void BeforeScroll() {}

private:
    const AxisSizes& Sizes(Axis axis) const { return axis == Axis::kVertical ? RowHeights() : ColumnWidths(); }
    std::int32_t FixedCount(Axis axis) const {
        return axis == Axis::kVertical ? GetFixedRowCount() : GetFixedColumnCount();
    }
    std::int32_t ClientExtent(Axis axis) const {
        return axis == Axis::kVertical ? viewport_.client.height : viewport_.client.width;
    }
    std::int32_t FirstVisible(Axis axis) const;
    // Index at a client coordinate along the axis (-1 outside).
    std::int32_t IndexAtClient(Axis axis, std::int32_t coordinate) const;
    bool ScrollToShow(Axis axis, std::int32_t index);
    // Sizes column `index` (axis horizontal) or row `index` (vertical) to its largest cell.
    bool AutoSizeOne(Axis axis, std::int32_t index, std::uint32_t scope, bool reset_scroll_bars);

    Viewport viewport_;
    ScrollBarState bars_[2];
    mutable bool top_left_valid_ = false;
    mutable CellId top_left_;
};

}  // namespace zandor::grid
