/*
 * Places the grid's cells on screen and drives scrolling from the row heights and column widths
 * the model holds, summing in 64 bits and clamping results into 32-bit pixel coordinates.
 * ResetScrollBars decides which bars show and their ranges from the viewport and virtual size,
 * then hands them to ApplyScrollBars; SetScrollPos, Scroll and ScrollToShow move positions within
 * those ranges. Any position or viewport change drops the cached top-left scrolling cell, which is
 * recomputed on demand and from which cell origins, rectangles, hit tests and the visible range
 * are measured. Scroll calls BeforeScroll first and OnScrolled after a move; auto-sizing measures
 * cells with the platform's screen measurer and sets sizes quietly before one bar reset.
 */
#include "image_library/grid/core/grid_layout.h"

#include <algorithm>
#include <limits>

namespace zandor::grid {
namespace {

constexpr std::int64_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

// Saturates a 64-bit sum of sizes at the 32-bit limits instead of wrapping.
std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               kMaxPosition));
}

}  // namespace

void GridLayout::SetViewport(const Viewport& viewport) {
    viewport_ = viewport;
    DropTopLeftCache();
}

void GridLayout::ResetScrollBars() {
    DropTopLeftCache();
    // With drawing off or an empty client area the bars keep their state; only the cached top-left
    // cell is dropped.
    if (!IsDrawingAllowed() || viewport_.client.width <= 0 || viewport_.client.height <= 0) return;
    // The client area as if no bar were shown: a shown bar gives back exactly what it took.
    const std::int64_t full_width =
        viewport_.client.width + (viewport_.vertical_bar_shown ? viewport_.vertical_bar_width : 0);
    const std::int64_t full_height =
        viewport_.client.height + (viewport_.horizontal_bar_shown ? viewport_.horizontal_bar_height : 0);
    // Room left for scrolling columns and rows once the fixed band is taken out.
    const std::int64_t visible_width = full_width - GetFixedColumnWidth();
    const std::int64_t visible_height = full_height - GetFixedRowHeight();
    ScrollBarState& horizontal = bars_[static_cast<int>(Axis::kHorizontal)];
    ScrollBarState& vertical = bars_[static_cast<int>(Axis::kVertical)];

    // When the fixed band fills the client area both bars are zeroed and hidden.
    if (visible_width <= 0 || visible_height <= 0) {
        horizontal = {};
        vertical = {};
        ApplyScrollBars();
        return;
    }
    const std::int64_t total_width = GetVirtualWidth() - GetFixedColumnWidth();
    const std::int64_t total_height = GetVirtualHeight() - GetFixedRowHeight();
    // Each bar takes room from the other direction; settle both.
    bool need_vertical = total_height > visible_height;
    // Example: visible 200 by 100, bars 16, total width 210 and height 95: vertical is first not
    // needed, horizontal is, which shrinks height to 84 so vertical is needed, and horizontal is
    // checked again against 184.
    bool need_horizontal = total_width > visible_width - (need_vertical ? viewport_.vertical_bar_width : 0);
    need_vertical = total_height > visible_height - (need_horizontal ? viewport_.horizontal_bar_height : 0);
    need_horizontal = total_width > visible_width - (need_vertical ? viewport_.vertical_bar_width : 0);

    // A bar that is not needed, or has no page left after the other bar, goes back to the hidden
    // zero state; a shown one keeps its position, clamped to the new reach.
    auto settle = [](ScrollBarState& bar, bool needed, std::int64_t total, std::int64_t page) {
        if (!needed || page <= 0) {
            bar = {};
            return;
        }
        bar.shown = true;
        // The range 0..total-1 covers every pixel of the scrolling extent.
        bar.max = ClampToInt32(total - 1);
        bar.page = ClampToInt32(page);
        // Example: max 999 and page 200 give a limit of 800, so a position of 900 becomes 800.
        bar.position = std::clamp(bar.position, 0, bar.Limit());
    };
    settle(vertical, need_vertical, total_height,
           visible_height - (need_horizontal ? viewport_.horizontal_bar_height : 0));
    settle(horizontal, need_horizontal, total_width,
           visible_width - (need_vertical ? viewport_.vertical_bar_width : 0));
    ApplyScrollBars();
}

bool GridLayout::SetScrollPos(Axis axis, std::int64_t position) {
    ScrollBarState& bar = bars_[static_cast<int>(axis)];
    // A hidden bar has a limit of 0, so every position on it clamps to 0.
    const std::int32_t clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, bar.Limit()));
    // An unchanged position returns false and keeps the cached top-left cell.
    if (clamped == bar.position) return false;
    bar.position = clamped;
    DropTopLeftCache();
    return true;
}

// --- visible cells ---

std::int32_t GridLayout::FirstVisible(Axis axis) const {
    const AxisSizes& sizes = Sizes(axis);
    const std::int32_t fixed = FixedCount(axis);
    // With no scrolling entries the result is the count itself, one past the last index.
    if (sizes.Count() <= fixed) return fixed;
    // The scroll position counts pixels past the fixed band, so the fixed extent is added to get a
    // coordinate along the whole axis.
    std::int32_t first = sizes.FirstStartingAtOrAfter(GetScrollPos(axis) + sizes.Start(fixed));
    return std::clamp(first, fixed, sizes.Count() - 1);
}

CellId GridLayout::GetTopLeftNonFixedCell() const {
    // The cache is mutable so const lookups can fill it; SetScrollPos, SetViewport and
    // ResetScrollBars drop it.
    if (!top_left_valid_) {
        top_left_ = {FirstVisible(Axis::kVertical), FirstVisible(Axis::kHorizontal)};
        top_left_valid_ = true;
    }
    return top_left_;
}

CellRange GridLayout::GetVisibleNonFixedCellRange() const {
    const CellId top_left = GetTopLeftNonFixedCell();
    // Yields first - 1, an empty span, when first is past the end or no room is left after the
    // fixed band.
    auto last_visible = [&](Axis axis, std::int32_t first) {
        const AxisSizes& sizes = Sizes(axis);
        const std::int64_t fixed_extent = sizes.Start(FixedCount(axis));
        const std::int64_t room = ClientExtent(axis) - fixed_extent;
        if (first >= sizes.Count() || room <= 0) return first - 1;
        // Example: first starts at 100 and room is 150, so the last visible entry is the one
        // holding pixel 249, possibly cut by the edge.
        std::int32_t last = sizes.IndexAt(sizes.Start(first) + room - 1);
        return std::min(last, sizes.Count() - 1);
    };
    CellRange range{top_left.row, top_left.column, last_visible(Axis::kVertical, top_left.row),
                    last_visible(Axis::kHorizontal, top_left.column)};
    return range;
}

bool GridLayout::GetCellOrigin(std::int32_t row, std::int32_t column, Point& origin) const {
    if (!IsValid(row, column)) return false;
    const CellId top_left = GetTopLeftNonFixedCell();
    std::int64_t x, y;
    // Fixed columns and rows sit at their own start whatever the scroll; scrolling ones are placed
    // after the fixed band, offset from the first visible one.
    if (column < GetFixedColumnCount()) {
        x = ColumnWidths().Start(column);
    } else {
        // A scrolling cell before the first visible one has no on-screen origin.
        if (column < top_left.column) return false;
        x = GetFixedColumnWidth() + ColumnWidths().Sum(top_left.column, column);
    }
    if (row < GetFixedRowCount()) {
        y = RowHeights().Start(row);
    } else {
        if (row < top_left.row) return false;
        y = GetFixedRowHeight() + RowHeights().Sum(top_left.row, row);
    }
    origin = {ClampToInt32(x), ClampToInt32(y)};
    return true;
}

bool GridLayout::GetCellRect(std::int32_t row, std::int32_t column, Rect& rect) const {
    Point origin;
    if (!GetCellOrigin(row, column, origin)) return false;
    // Right and bottom are inclusive; the sum is made in 64 bits before clamping.
    rect = {origin.x, origin.y, ClampToInt32(static_cast<std::int64_t>(origin.x) + GetColumnWidth(column) - 1),
            ClampToInt32(static_cast<std::int64_t>(origin.y) + GetRowHeight(row) - 1)};
    return true;
}

std::int32_t GridLayout::IndexAtClient(Axis axis, std::int32_t coordinate) const {
    if (coordinate < 0) return -1;
    const AxisSizes& sizes = Sizes(axis);
    const std::int32_t fixed = FixedCount(axis);
    const std::int64_t fixed_extent = sizes.Start(fixed);
    std::int32_t index;
    // Inside the fixed band the coordinate maps directly; past it, the scrolled-off extent is
    // added back. Example: fixed band 30, first visible starts at 130, coordinate 50 maps to 150.
    if (coordinate < fixed_extent) {
        index = sizes.IndexAt(coordinate);
    } else {
        const CellId top_left = GetTopLeftNonFixedCell();
        const std::int32_t first = axis == Axis::kVertical ? top_left.row : top_left.column;
        index = sizes.IndexAt(coordinate - fixed_extent + sizes.Start(first));
    }
    // A coordinate past the last entry gives -1.
    return index < sizes.Count() ? index : -1;
}

CellId GridLayout::GetCellFromPoint(Point point) const {
    CellId cell{IndexAtClient(Axis::kVertical, point.y), IndexAtClient(Axis::kHorizontal, point.x)};
    return cell.IsValid() ? cell : CellId{};
}

bool GridLayout::IsCellVisible(std::int32_t row, std::int32_t column) const {
    Rect rect;
    if (!GetCellRect(row, column, rect)) return false;
    // Only the left and top edges are checked, so a cell cut by the right or bottom edge still
    // counts as visible.
    return rect.left < viewport_.client.width && rect.top < viewport_.client.height;
}

// --- scrolling ---

bool GridLayout::Scroll(Axis axis, ScrollCommand command, std::int32_t track_position) {
    // Runs even when the command ends up not moving the position.
    BeforeScroll();
    const AxisSizes& sizes = Sizes(axis);
    const std::int32_t fixed = FixedCount(axis);
    const ScrollBarState& bar = GetScrollBar(axis);
    const CellId top_left = GetTopLeftNonFixedCell();
    const std::int32_t first = axis == Axis::kVertical ? top_left.row : top_left.column;
    // The page can be negative when the fixed band fills the client; page commands treat it as 0.
    const std::int64_t page = ClientExtent(axis) - sizes.Start(fixed);
    std::int64_t position = bar.position;
    switch (command) {
    case ScrollCommand::kLineUp: {
        // Moves back by the size of the visible entry before the first one; nothing happens when
        // that entry is in the fixed band.
        std::int32_t above = sizes.PreviousVisible(first);
        if (above >= fixed) position -= sizes.Get(above);
        break;
    }
    case ScrollCommand::kLineDown: {
        // Moves forward by the first entry's size, or by the next visible one when the first is
        // hidden; -1 means none.
        std::int32_t shown = first < sizes.Count() && sizes.Get(first) > 0 ? first : sizes.NextVisible(first);
        if (shown >= 0) position += sizes.Get(shown);
        break;
    }
    case ScrollCommand::kPageUp: position -= std::max<std::int64_t>(page, 0); break;
    case ScrollCommand::kPageDown: position += std::max<std::int64_t>(page, 0); break;
    case ScrollCommand::kTop: position = 0; break;
    case ScrollCommand::kBottom: position = bar.Limit(); break;
    case ScrollCommand::kThumbTrack:
    case ScrollCommand::kThumbPosition: position = track_position; break;
    }
    const CellId before = top_left;
    // The position is clamped to the bar's reach; no movement returns false without OnScrolled.
    if (!SetScrollPos(axis, position)) return false;
    // A thumb drag repaints only when the first visible cell changed.
    const bool thumb = command == ScrollCommand::kThumbTrack || command == ScrollCommand::kThumbPosition;
    if (!thumb || !(GetTopLeftNonFixedCell() == before)) OnScrolled(axis);
    return true;
}

bool GridLayout::ScrollToShow(Axis axis, std::int32_t index) {
    const AxisSizes& sizes = Sizes(axis);
    const std::int32_t fixed = FixedCount(axis);
    // Fixed entries are always on screen, so only scrolling indices are handled.
    if (index < fixed || index >= sizes.Count()) return false;
    const std::int64_t fixed_extent = sizes.Start(fixed);
    const std::int64_t room = ClientExtent(axis) - fixed_extent;
    const CellId top_left = GetTopLeftNonFixedCell();
    const std::int32_t first = axis == Axis::kVertical ? top_left.row : top_left.column;
    std::int32_t target = first;
    if (index < first) {
        target = index;
    } else if (room > 0) {
        // Step forward until the index starts inside the client area and ends inside it too,
        // or is the first visible one.
        const std::int64_t end = sizes.Start(index + 1);
        // end - room is the smallest start that lets the index end inside the client area.
        // Example: room 200 and index ending at 700 pick the first entry starting at or after 500;
        // the clamp never scrolls back and makes an index larger than the room the first one.
        std::int32_t needed = sizes.FirstStartingAtOrAfter(end - room);
        target = std::clamp(needed, first, index);
    }
    if (target == first) return false;
    const std::int32_t before = GetScrollPos(axis);
    // The inverse of FirstVisible: the target's start less the fixed band.
    SetScrollPos(axis, sizes.Start(target) - fixed_extent);
    // The bar's limit can stop the move, in which case nothing is repainted.
    if (GetScrollPos(axis) == before) return false;
    OnScrolled(axis);
    return true;
}

void GridLayout::EnsureVisible(std::int32_t row, std::int32_t column) {
    if (!IsDrawingAllowed() || !IsValid(row, column)) return;
    // Only an axis with a shown bar can scroll; on the other everything already fits.
    if (GetScrollBar(Axis::kVertical).shown) ScrollToShow(Axis::kVertical, row);
    if (GetScrollBar(Axis::kHorizontal).shown) ScrollToShow(Axis::kHorizontal, column);
}

// --- auto-sizing ---

bool GridLayout::AutoSizeOne(Axis axis, std::int32_t index, std::uint32_t scope, bool reset_scroll_bars) {
    // A column is sized over rows, a row over columns.
    const bool column = axis == Axis::kHorizontal;
    // An out-of-range or hidden (size 0) entry is not sized.
    if (Sizes(axis).Count() <= index || index < 0 || Sizes(axis).Get(index) <= 0) return false;
    TextMeasurer* measurer = CurrentPlatform().ScreenMeasurer();
    if (!measurer) return false;
    if (scope == 0) scope = Options().auto_size_scope;
    const Axis across = column ? Axis::kVertical : Axis::kHorizontal;
    const AxisSizes& across_sizes = Sizes(across);
    // The fixed flag starts the scan at 0, the scrolling flag runs it to the last entry; one flag
    // alone covers only its own band.
    const std::int32_t first = (scope & kAutoSizeFixed) ? 0 : FixedCount(across);
    const std::int32_t last = (scope & kAutoSizeScrolling) ? across_sizes.Count() - 1 : FixedCount(across) - 1;
    // Nothing in the scope: keep the size (0 would hide the column or row for good).
    if (first > last) return false;
    // The hint covers the measured cells and is cleared with -1s once the scan ends.
    SendCacheHint(column ? CellRange{first, index, last, index} : CellRange{index, first, index, last});
    std::int32_t largest = 0;
    for (std::int32_t i = first; i <= last; ++i) {
        if (across_sizes.Get(i) == 0) continue;
        if (CGridCellBase* cell = column ? GetCell(i, index) : GetCell(index, i)) {
            const Size extent = cell->GetCellExtent(*measurer);
            largest = std::max(largest, column ? extent.width : extent.height);
        }
    }
    SendCacheHint({-1, -1, -1, -1});
    // When no cell gave a positive size the current size is kept.
    if (largest <= 0) return false;
    if (column) {
        SetColumnWidthQuietly(index, largest);
    } else {
        SetRowHeightQuietly(index, largest);
    }
    if (reset_scroll_bars) ResetScrollBars();
    return true;
}

void GridLayout::AutoSizeColumns(std::uint32_t scope) {
    // Each column is sized without a bar reset; the bars are settled once at the end.
    for (std::int32_t c = 0; c < GetColumnCount(); ++c) AutoSizeColumn(c, scope, false);
    ResetScrollBars();
}

void GridLayout::AutoSizeRows(std::uint32_t scope) {
    for (std::int32_t r = 0; r < GetRowCount(); ++r) AutoSizeRow(r, scope, false);
    ResetScrollBars();
}

void GridLayout::AutoSize(std::uint32_t scope) {
    for (std::int32_t c = 0; c < GetColumnCount(); ++c) AutoSizeColumn(c, scope, false);
    for (std::int32_t r = 0; r < GetRowCount(); ++r) AutoSizeRow(r, scope, false);
    ResetScrollBars();
    // Only AutoSize also repaints the whole grid.
    Invalidate();
}

}  // namespace zandor::grid
