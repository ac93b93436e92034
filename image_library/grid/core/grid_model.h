// The grid's data: rows and columns with their sizes, the stored cells (or,
// in virtual mode, one scratch cell filled by the owner), the four default
// cells, colours, behaviour flags, the focus cell and the selection.
//
// GridModel knows no window. What must reach the window (recomputing scroll
// bars, repainting, sending a notification, opening an editor) goes through
// the virtual hooks at the end of the class, which the window side overrides.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image_library/grid/core/axis_sizes.h"
#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/core/grid_default_cell.h"
#include "image_library/grid/core/grid_notifications.h"
#include "image_library/grid/core/grid_types.h"
#include "image_library/grid/core/selection_map.h"

namespace zandor::grid {

enum class GridLines : std::int32_t { kNone = 0, kHorizontal = 1, kVertical = 2, kBoth = 3 };

// Auto-size scope flags.
inline constexpr std::uint32_t kAutoSizeFixed = 1;    // include the fixed rows (columns)
inline constexpr std::uint32_t kAutoSizeScrolling = 2;  // include the other rows (columns)
inline constexpr std::uint32_t kAutoSizeAll = kAutoSizeFixed | kAutoSizeScrolling;

// Behaviour switches without side effects on the data; interaction reads most of them.
struct GridOptions {
    bool editable = true;
    bool selection_allowed = true;
    bool row_resize = true;
    bool column_resize = true;
    bool resize_to_zero = true;        // off: a resize keeps at least 1 pixel
    bool resize_hidden = true;         // off: resizing skips hidden rows and columns
    bool track_focus_cell = true;      // fixed cells of the focus row and column look sunken
    bool frame_focus_cell = true;
    bool handle_tab = true;
    bool fixed_row_selection = true;   // a click in a fixed row selects columns
    bool fixed_column_selection = true;  // a click in a fixed column selects rows
    bool header_sort = false;
    bool list_mode = false;
    bool drag_and_drop = false;
    bool title_tips = true;
    bool double_buffer = true;         // paint through an off-screen bitmap
    bool print_colour = true;
    bool print_fixed_scale = false;
    std::uint32_t auto_size_scope = kAutoSizeAll;
    // How near a row or column border the pointer counts as on it, in pixels.
    std::int32_t resize_tolerance = 3;
    // The timer that scrolls while a selection is dragged past the edge.
    std::uint32_t auto_scroll_interval_ms = 25;
};

// The print layout, in character units.
struct PrintLayout {
    std::int32_t header_height = 2;
    std::int32_t footer_height = 2;
    std::int32_t left_margin = 4;
    std::int32_t right_margin = 4;
    std::int32_t gap = 1;
};

using CellCompare = int (*)(const CGridCellBase* a, const CGridCellBase* b, std::intptr_t parameter);

class GridModel : public GridObject {
public:
    GridModel();
    ~GridModel() override;
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // Counts. Setters return false and change nothing for a negative count or
    // when memory runs out.
    std::int32_t GetRowCount() const { return row_count_; }
    std::int32_t GetColumnCount() const { return column_count_; }
    std::int32_t GetFixedRowCount() const { return fixed_rows_; }
    std::int32_t GetFixedColumnCount() const { return fixed_columns_; }
    bool SetRowCount(std::int32_t rows);
    bool SetColumnCount(std::int32_t columns);
    bool SetFixedRowCount(std::int32_t fixed_rows);
    bool SetFixedColumnCount(std::int32_t fixed_columns);

    // Sizes: -1 for an index out of range; a set fails for a negative size or a
    // bad index. A size of 0 hides the row or column.
    std::int32_t GetRowHeight(std::int32_t row) const;
    std::int32_t GetColumnWidth(std::int32_t column) const;
    bool SetRowHeight(std::int32_t row, std::int32_t height);
    bool SetColumnWidth(std::int32_t column, std::int32_t width);
    std::int64_t GetFixedRowHeight() const { return heights_.Start(fixed_rows_); }
    std::int64_t GetFixedColumnWidth() const { return widths_.Start(fixed_columns_); }
    std::int64_t GetVirtualHeight() const { return heights_.Total(); }
    std::int64_t GetVirtualWidth() const { return widths_.Total(); }
    const AxisSizes& RowHeights() const { return heights_; }
    const AxisSizes& ColumnWidths() const { return widths_; }

    bool IsValid(std::int32_t row, std::int32_t column) const {
        return row >= 0 && row < row_count_ && column >= 0 && column < column_count_;
    }
    bool IsValid(CellId cell) const { return IsValid(cell.row, cell.column); }
    bool IsValid(const CellRange& range) const {
        return range.IsValid() && range.max_row < row_count_ && range.max_column < column_count_;
    }

    // The cell at (row, column): the stored one, or in virtual mode the scratch
    // cell filled for it by the owner. Null for an invalid cell. In virtual mode
    // the returned cell is only good until the next call.
    CGridCellBase* GetCell(std::int32_t row, std::int32_t column);
    // The class new cells are made from; refused (false, class kept) unless it
    // derives from CGridCellBase.
    bool SetDefaultCellType(const RuntimeClass* cell_class);
    const RuntimeClass* GetDefaultCellType() const { return cell_class_; }
    // Replaces one stored cell by a new cell of `cell_class` showing the same; same check.
    bool SetCellType(std::int32_t row, std::int32_t column, const RuntimeClass* cell_class);

    // Cell shortcuts (false for an invalid cell or in virtual mode).
    bool SetItemText(std::int32_t row, std::int32_t column, std::string_view text);
    std::string GetItemText(std::int32_t row, std::int32_t column);
    bool SetItemImage(std::int32_t row, std::int32_t column, std::int32_t image);
    bool SetItemData(std::int32_t row, std::int32_t column, std::uint32_t data);
    bool SetItemState(std::int32_t row, std::int32_t column, std::uint32_t state);
    std::uint32_t GetItemState(std::int32_t row, std::int32_t column);
    bool SetItemFormat(std::int32_t row, std::int32_t column, std::uint32_t format);
    bool SetItemBackColour(std::int32_t row, std::int32_t column, Colour colour);
    bool SetItemTextColour(std::int32_t row, std::int32_t column, Colour colour);
    bool SetItemFont(std::int32_t row, std::int32_t column, const LogicalFont* font);

    // The default cell for a cell in a fixed row and/or fixed column.
    CGridDefaultCell* GetDefaultCell(bool fixed_row, bool fixed_column) {
        return &default_cells_[(fixed_row ? 1 : 0) + (fixed_column ? 2 : 0)];
    }
    const CGridDefaultCell* GetDefaultCell(bool fixed_row, bool fixed_column) const {
        return &default_cells_[(fixed_row ? 1 : 0) + (fixed_column ? 2 : 0)];
    }
    const CGridDefaultCell* DefaultCellAt(std::int32_t row, std::int32_t column) const {
        return GetDefaultCell(row < fixed_rows_, column < fixed_columns_);
    }
    // Applies the font to the four default cells (their sizes and margins follow),
    // and repaints unless told not to.
    void SetGridFont(const LogicalFont& font, bool repaint = true);
    const LogicalFont* GetGridFont() const { return GetDefaultCell(false, false)->GetFont(); }

    // Colours.
    Colour GetGridLineColour() const { return grid_line_colour_; }
    void SetGridLineColour(Colour colour) { grid_line_colour_ = colour; }
    Colour GetGridBackColour() const { return grid_back_colour_; }
    void SetGridBackColour(Colour colour) { grid_back_colour_ = colour; }
    Colour GetTextColour() const { return text_colour_; }
    Colour GetWindowColour() const { return window_colour_; }
    Colour GetFaceColour() const { return face_colour_; }
    Colour GetShadowColour() const { return shadow_colour_; }
    // A system colour change: default cell colours and the grid background that
    // still follow the old system colours take the new ones.
    void OnSystemColourChange();

    GridLines GetGridLines() const { return grid_lines_; }
    void SetGridLines(GridLines lines);
    GridOptions& Options() { return options_; }
    const GridOptions& Options() const { return options_; }
    PrintLayout& GetPrintLayout() { return print_layout_; }

    // Drawing allowed; turning it back on recomputes the scroll bars and repaints.
    bool IsDrawingAllowed() const { return drawing_allowed_; }
    void SetDrawingAllowed(bool allowed);

    // Focus cell and selection anchor; (-1, -1) when none.
    CellId GetFocusCell() const { return focus_; }
    void SetFocusCell(CellId cell);
    CellId GetSelectionAnchor() const { return anchor_; }
    void SetSelectionAnchor(CellId cell) { anchor_ = cell; }

    // Selection: the map is the truth; stored cells mirror it in their state.
    bool IsCellSelected(std::int32_t row, std::int32_t column) const { return selection_.Contains({row, column}); }
    void SelectCell(CellId cell, bool selected);
    // Selects `range` (clamped to the grid, hidden rows and columns included);
    // with `keep` the kept-selection map is added too; without it the rest is cleared.
    void SetSelectedRange(const CellRange& range, bool keep = false);
    void ClearSelection();
    // Makes `next` the selection (the selected bits of stored cells follow).
    void ReplaceSelection(SelectionMap next);
    CellRange GetSelectedRange() const { return selection_.Bounds(); }
    std::size_t GetSelectedCount() const { return selection_.Count(); }
    const SelectionMap& Selection() const { return selection_; }
    SelectionMap& KeptSelection() { return kept_selection_; }

    // Sorting as drawing and the interaction see it.
    std::int32_t GetSortColumn() const { return sort_column_; }
    void SetSortColumn(std::int32_t column) { sort_column_ = column; }
    bool GetSortAscending() const { return sort_ascending_; }
    void SetSortAscending(bool ascending) { sort_ascending_ = ascending; }
    CellCompare GetCompareFunction() const { return compare_; }
    void SetCompareFunction(CellCompare compare) { compare_ = compare; }

    // The image list, as far as layout and drawing need it (set by the window side).
    bool HasImageList() const { return image_size_.width > 0 || image_size_.height > 0; }
    Size GetImageSize() const { return image_size_; }
    void SetImageListSize(Size size) { image_size_ = size; }

    // Modified marks: the grid-wide flag and, for a cell, its modified state.
    // Marking a cell (or the grid, with -1, -1) modified clears the sort column
    // when it is that cell's column (or always, for the grid).
    void SetModified(bool modified, std::int32_t row = -1, std::int32_t column = -1);
    bool GetModified(std::int32_t row = -1, std::int32_t column = -1);

    // Virtual mode: no stored cells; the owner fills a scratch cell per request.
    bool IsVirtualMode() const { return virtual_mode_; }
    void SetVirtualMode(bool on);
    void SetVirtualCallback(VirtualCellCallback callback, std::intptr_t parameter) {
        callback_ = callback;
        callback_parameter_ = parameter;
    }
    // The cache hint for a range about to be read (no-op outside virtual mode).
    void SendCacheHint(const CellRange& range);

    // Puts the stored rows order[0], order[1], ... (row numbers from `first` on,
    // each once) at first, first + 1, ..., with their heights: sorting.
    void ReorderRows(std::int32_t first, const std::vector<int>& order);

    // Removes every row and column and the selection.
    void DeleteAllItems();

    // Wheel scroll lines as read at construction (-1: a page per notch).
    std::int32_t GetWheelScrollLines() const { return wheel_scroll_lines_; }
    void SetWheelScrollLines(std::int32_t lines) { wheel_scroll_lines_ = lines; }

    // --- Hooks for the window side ---
    // Sizes or counts changed: recompute the scroll bars.
    virtual void OnLayoutChanged() {}
    virtual void Invalidate() {}
    virtual void InvalidateCell(std::int32_t row, std::int32_t column) { (void)row, (void)column; }
    // Sends a notification to the owner; the header's code is set, the window
    // side fills in its window and control identifier.
    virtual std::intptr_t SendNotification(NotifyHeader& header) { (void)header; return 0; }
    virtual void ReportOutOfMemory() {}
    // Opens the in-place editor of `cell` (null: none opened); Edit and EndEdit of the cells call these.
    virtual EditorHandle OpenEditor(CGridCellBase& cell, std::int32_t row, std::int32_t column, Rect rect,
                                    Point point, std::uint32_t control_id, std::uint32_t first_key);
    virtual void ForwardKeyToEditor(EditorHandle editor, std::uint32_t key) { (void)editor, (void)key; }
    virtual void CloseEditor(EditorHandle editor) { (void)editor; }

    // Sends a cell notification (click, selection, edit, drag) and returns the owner's answer.
    std::intptr_t SendCellNotification(std::int32_t code, std::int32_t row, std::int32_t column);

protected:
    // Creates the cell for (row, column) of the grid's cell class; null when memory ran out.
    virtual std::unique_ptr<CGridCellBase> CreateCell(std::int32_t row, std::int32_t column);
    virtual void DestroyCell(std::unique_ptr<CGridCellBase> cell);
    // The first visible cell cached by the layout is no longer right.
    virtual void DropTopLeftCache() {}
    // A size change that recomputes nothing (the caller resets the scroll bars once).
    void SetRowHeightQuietly(std::int32_t row, std::int32_t height) {
        heights_.Set(row, height);
        DropTopLeftCache();
    }
    void SetColumnWidthQuietly(std::int32_t column, std::int32_t width) {
        widths_.Set(column, width);
        DropTopLeftCache();
    }

private:
    using Row = std::vector<std::unique_ptr<CGridCellBase>>;
    CGridCellBase* StoredCell(std::int32_t row, std::int32_t column) const {
        return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].get();
    }
    CGridCellBase* FillVirtualCell(std::int32_t row, std::int32_t column);
    // Fixed rows (rows true) or fixed columns: the count and the state bits of the cells.
    bool SetFixedCount(bool rows, std::int32_t fixed);
    void RefixCells(bool rows, std::int32_t old_fixed, std::int32_t new_fixed);
    void AfterCountChange();
    void DropStateBeyond(std::int32_t rows, std::int32_t columns);
    void TakeSystemColours();

    std::int32_t row_count_ = 0;
    std::int32_t column_count_ = 0;
    std::int32_t fixed_rows_ = 0;
    std::int32_t fixed_columns_ = 0;
    AxisSizes heights_;
    AxisSizes widths_;
    std::vector<Row> rows_;
    const RuntimeClass* cell_class_;
    // Normal, fixed row, fixed column, fixed row and column.
    std::array<CGridDefaultCell, 4> default_cells_;

    Colour grid_line_colour_ = Rgb(192, 192, 192);
    Colour text_colour_ = 0;
    Colour window_colour_ = 0;
    Colour face_colour_ = 0;
    Colour shadow_colour_ = 0;
    Colour grid_back_colour_ = 0;
    GridLines grid_lines_ = GridLines::kBoth;
    GridOptions options_;
    PrintLayout print_layout_;
    bool drawing_allowed_ = true;

    CellId focus_;
    CellId anchor_;
    SelectionMap selection_;
    SelectionMap kept_selection_;

    std::int32_t sort_column_ = -1;
    bool sort_ascending_ = true;
    CellCompare compare_ = nullptr;
    Size image_size_;
    bool modified_ = false;

    bool virtual_mode_ = false;
    VirtualCellCallback callback_ = nullptr;
    std::intptr_t callback_parameter_ = 0;
    CGridCell scratch_cell_;
    std::int32_t wheel_scroll_lines_ = 3;
};

}  // namespace zandor::grid
