/*
 * Holds a grid's cells, counts, sizes, colours, focus and selection, and reaches the window only
 * through virtual hooks such as OnLayoutChanged, Invalidate and SendNotification. Stored cells
 * live in rows_, one vector of owned cells per row, made by CreateCell and released through
 * DestroyCell. In virtual mode rows_ stays empty, and GetCell fills one scratch cell from the
 * owner's callback or a notification. The selection map is the truth, and stored cells mirror it
 * and the focus in their state bits. Fixed-band bits are written when cells are created and
 * rewritten by RefixCells whenever a fixed count changes.
 */
#include "image_library/grid/core/grid_model.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace zandor::grid {
namespace {

// A count too large for memory fails as an allocation, or, past what a vector can
// address at all (a 32-bit process asked for two billion rows), as a length error.
bool IsOutOfMemory(const std::exception& error) {
    // Any other exception type gives false, so the count setters rethrow it instead of rolling
    // back.
    return dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error);
}

}  // namespace

// New cells are made from CGridCell until SetDefaultCellType picks another class.
GridModel::GridModel() : cell_class_(&CGridCell::kRuntimeClass) {
    for (CGridDefaultCell& cell : default_cells_) cell.SetGrid(this);
    // System colours must be read before they are handed to the default cells below.
    TakeSystemColours();
    // The grid background starts as the shadow colour; OnSystemColourChange updates it only while
    // it still equals the old shadow colour.
    grid_back_colour_ = shadow_colour_;
    // Index 0 is the normal default cell and gets the window background; the three fixed default
    // cells get the button-face background.
    default_cells_[0].SetTextColour(text_colour_);
    default_cells_[0].SetBackColour(window_colour_);
    for (std::size_t i = 1; i < default_cells_.size(); ++i) {
        default_cells_[i].SetTextColour(text_colour_);
        default_cells_[i].SetBackColour(face_colour_);
    }
    scratch_cell_.SetGrid(this);
}

GridModel::~GridModel() {
    // A slot can be empty once its cell has been moved out, hence the null check; the cells
    // themselves are freed when rows_ is destroyed.
    for (Row& row : rows_)
        for (auto& cell : row)
            if (cell) cell->SetState(0);
}

void GridModel::TakeSystemColours() {
    GridPlatform& platform = CurrentPlatform();
    text_colour_ = platform.GetSystemColour(SystemColour::kWindowText);
    window_colour_ = platform.GetSystemColour(SystemColour::kWindow);
    face_colour_ = platform.GetSystemColour(SystemColour::kButtonFace);
    shadow_colour_ = platform.GetSystemColour(SystemColour::kButtonShadow);
}

// --- cells ---

std::unique_ptr<CGridCellBase> GridModel::CreateCell(std::int32_t row, std::int32_t column) {
    // A class whose object is not a CGridCellBase gives null, and the unique_ptr frees that object
    // on return.
    std::unique_ptr<GridObject> object = cell_class_->CreateObject();
    auto* cell = dynamic_cast<CGridCellBase*>(object.get());
    if (!cell) return nullptr;
    // Ownership moves from the GridObject pointer to the CGridCellBase pointer, so the cell is
    // never owned twice or left unowned.
    object.release();
    std::unique_ptr<CGridCellBase> owned(cell);
    owned->SetGrid(this);
    owned->SetCoordinates(row, column);
    std::uint32_t state = owned->GetState();
    // Example: with fixed_columns_ = 1 and fixed_rows_ = 0, cell (3, 0) gets the fixed-column bits
    // only and takes its format from the fixed-column default cell.
    if (column < fixed_columns_) state |= kFixedColumnBits;
    if (row < fixed_rows_) state |= kFixedRowBits;
    owned->SetState(state);
    owned->SetFormat(DefaultCellAt(row, column)->GetFormat());
    return owned;
}

void GridModel::DestroyCell(std::unique_ptr<CGridCellBase> cell) {
    // The cell is taken by value, so it is freed when this returns; it is virtual so subclasses
    // can act before that happens.
    if (cell) cell->SetState(0);
}

bool GridModel::SetDefaultCellType(const RuntimeClass* cell_class) {
    // This only affects cells created later; existing cells keep their class.
    if (!cell_class || !cell_class->IsDerivedFrom(&CGridCellBase::kRuntimeClass)) return false;
    cell_class_ = cell_class;
    return true;
}

bool GridModel::SetCellType(std::int32_t row, std::int32_t column, const RuntimeClass* cell_class) {
    // Virtual mode has no stored cell to replace, so the call is refused.
    if (virtual_mode_ || !IsValid(row, column)) return false;
    if (!cell_class || !cell_class->IsDerivedFrom(&CGridCellBase::kRuntimeClass)) return false;
    std::unique_ptr<GridObject> object = cell_class->CreateObject();
    auto* replacement = dynamic_cast<CGridCellBase*>(object.get());
    if (!replacement) return false;
    object.release();
    std::unique_ptr<CGridCellBase> owned(replacement);
    auto& slot = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // The new cell copies the old one's content first; the exchange then puts it in the slot and
    // hands the old cell to DestroyCell, so the slot is never empty.
    owned->Assign(*slot);
    owned->SetCoordinates(row, column);
    DestroyCell(std::exchange(slot, std::move(owned)));
    return true;
}

CGridCellBase* GridModel::GetCell(std::int32_t row, std::int32_t column) {
    if (!IsValid(row, column)) return nullptr;
    // The returned scratch cell is overwritten by the next virtual GetCell, so callers must copy
    // what they need first.
    if (virtual_mode_) return FillVirtualCell(row, column);
    return StoredCell(row, column);
}

CGridCellBase* GridModel::FillVirtualCell(std::int32_t row, std::int32_t column) {
    // The record is pre-filled with this position's default cell values, so the owner only has to
    // change what differs.
    const CGridDefaultCell& defaults = *DefaultCellAt(row, column);
    DisplayInfoRecord info;
    info.header.code = static_cast<std::uint32_t>(notify::kGetDisplayInfo);
    DisplayItem& item = info.item;
    item.row = row;
    item.column = column;
    item.mask = 0xFFFFFFFFu;
    item.state = 0;
    // The state comes from the selection map, the fixed counts and focus_, because virtual cells
    // have no stored state.
    if (selection_.Contains({row, column})) item.state |= kStateSelected;
    if (row < fixed_rows_) item.state |= kFixedRowBits;
    if (column < fixed_columns_) item.state |= kFixedColumnBits;
    if (focus_ == CellId{row, column}) item.state |= kStateFocused;
    item.format = defaults.GetFormat();
    item.image = defaults.GetImage();
    item.back_colour = defaults.GetBackColour();
    item.text_colour = defaults.GetTextColour();
    item.data = defaults.GetData();
    if (const LogicalFont* font = defaults.GetFont()) item.font = *font;
    item.margin = defaults.GetMargin();

    // A callback, when set, replaces the notification; the owner is asked only one way.
    if (callback_) {
        callback_(&info, callback_parameter_);
    } else {
        SendNotification(info.header);
    }

    CGridCell& cell = scratch_cell_;
    cell.Reset();
    cell.SetGrid(this);
    cell.SetState(item.state);
    cell.SetText(item.text);
    cell.SetImage(item.image);
    cell.SetData(item.data);
    // Values the owner left as pre-filled stay "default": the cell then draws exactly as
    // before, but without painting a background the erase already painted, and with the
    // default cell's made font instead of a font of its own.
    cell.SetFormat(item.format == defaults.GetFormat() ? format::kUseDefault : item.format);
    cell.SetBackColour(item.back_colour == defaults.GetBackColour() ? kDefaultColour : item.back_colour);
    cell.SetTextColour(item.text_colour == defaults.GetTextColour() ? kDefaultColour : item.text_colour);
    const LogicalFont* default_font = defaults.GetFont();
    cell.SetFont(default_font && item.font == *default_font ? nullptr : &item.font);
    cell.SetMargin(item.margin == defaults.GetMargin() ? -1 : item.margin);
    return &cell;
}

// --- counts ---

void GridModel::DropStateBeyond(std::int32_t rows, std::int32_t columns) {
    // Example: shrinking to 5 rows resets a focus at row 7 to none; both selection maps drop the
    // cells that are gone.
    if (focus_.row >= rows || focus_.column >= columns) focus_ = {};
    if (anchor_.row >= rows || anchor_.column >= columns) anchor_ = {};
    selection_.DropFrom(rows, columns);
    kept_selection_.DropFrom(rows, columns);
}

void GridModel::AfterCountChange() {
    // SetModified(true) also clears the sort column.
    SetModified(true);
    OnLayoutChanged();
    Invalidate();
}

bool GridModel::SetRowCount(std::int32_t rows) {
    // A negative count is refused; the same count returns true without marking the grid modified.
    if (rows < 0) return false;
    if (rows == row_count_) return true;
    const std::int32_t old_rows = row_count_;
    DropTopLeftCache();
    // Example: with 3 fixed rows, SetRowCount(2) lowers the fixed rows to 2, so the fixed count
    // never exceeds the row count.
    if (rows < fixed_rows_) fixed_rows_ = rows;
    DropStateBeyond(rows, column_count_);

    // Shrinking only frees memory and cannot fail, so it returns early without the rollback path.
    if (rows < old_rows) {
        // In virtual mode rows_ is empty, so only the heights shrink.
        if (!virtual_mode_) {
            for (std::int32_t r = rows; r < old_rows; ++r)
                for (auto& cell : rows_[static_cast<std::size_t>(r)]) DestroyCell(std::move(cell));
            rows_.resize(static_cast<std::size_t>(rows));
        }
        heights_.Resize(rows, 0);
        row_count_ = rows;
        AfterCountChange();
        return true;
    }

    try {
        if (!virtual_mode_) {
            // reserve can throw bad_alloc or length_error for a huge count, which the rollback
            // below catches.
            rows_.reserve(static_cast<std::size_t>(rows));
            row_count_ = rows;  // new cells see their final row for their default cell
            for (std::int32_t r = old_rows; r < rows; ++r) {
                // Each row is built in full before push_back, so a failure never leaves a partly
                // filled row in rows_.
                Row row(static_cast<std::size_t>(column_count_));
                for (std::int32_t c = 0; c < column_count_; ++c) {
                    row[static_cast<std::size_t>(c)] = CreateCell(r, c);
                    // A null cell goes through the same rollback as a failed allocation.
                    if (!row[static_cast<std::size_t>(c)]) throw std::bad_alloc();
                }
                rows_.push_back(std::move(row));
            }
        }
        // Added rows take the normal default cell's height, in virtual mode too.
        heights_.Resize(rows, GetDefaultCell(false, false)->GetHeight());
    } catch (const std::exception& error) {
        if (!IsOutOfMemory(error)) throw;
        // A grid never holds a row without its cells: back to the old count.
        rows_.resize(static_cast<std::size_t>(virtual_mode_ ? 0 : old_rows));
        rows_.shrink_to_fit();
        heights_.Resize(old_rows, 0);
        row_count_ = old_rows;
        ReportOutOfMemory();
        return false;
    }
    // In virtual mode this is the first place row_count_ takes the new value.
    row_count_ = rows;
    AfterCountChange();
    return true;
}

bool GridModel::SetColumnCount(std::int32_t columns) {
    if (columns < 0) return false;
    if (columns == column_count_) return true;
    const std::int32_t old_columns = column_count_;
    DropTopLeftCache();
    if (columns < fixed_columns_) fixed_columns_ = columns;
    DropStateBeyond(row_count_, columns);

    // Shrinking frees the dropped cells of every row first, then trims each row.
    if (columns < old_columns) {
        if (!virtual_mode_) {
            for (Row& row : rows_) {
                for (std::int32_t c = columns; c < old_columns; ++c) DestroyCell(std::move(row[static_cast<std::size_t>(c)]));
                row.resize(static_cast<std::size_t>(columns));
            }
        }
        widths_.Resize(columns, 0);
        column_count_ = columns;
        AfterCountChange();
        return true;
    }

    std::size_t grown = 0;
    try {
        // Unlike rows, columns grow each existing row in place, so a failure can leave some rows
        // longer than others.
        if (!virtual_mode_) {
            column_count_ = columns;
            for (std::int32_t r = 0; r < row_count_; ++r) {
                Row& row = rows_[static_cast<std::size_t>(r)];
                row.reserve(static_cast<std::size_t>(columns));
                for (std::int32_t c = old_columns; c < columns; ++c) {
                    std::unique_ptr<CGridCellBase> cell = CreateCell(r, c);
                    if (!cell) throw std::bad_alloc();
                    row.push_back(std::move(cell));
                }
                ++grown;
            }
        }
        // Added columns take the normal default cell's width, in virtual mode too.
        widths_.Resize(columns, GetDefaultCell(false, false)->GetWidth());
    } catch (const std::exception& error) {
        if (!IsOutOfMemory(error)) throw;
        // The rollback trims every row that grew back to the old column count, so all rows are the
        // same length again.
        for (Row& row : rows_)
            if (row.size() > static_cast<std::size_t>(old_columns)) row.resize(static_cast<std::size_t>(old_columns));
        (void)grown;
        widths_.Resize(old_columns, 0);
        column_count_ = old_columns;
        ReportOutOfMemory();
        return false;
    }
    column_count_ = columns;
    AfterCountChange();
    return true;
}

bool GridModel::SetFixedRowCount(std::int32_t fixed_rows) { return SetFixedCount(true, fixed_rows); }
bool GridModel::SetFixedColumnCount(std::int32_t fixed_columns) { return SetFixedCount(false, fixed_columns); }

// Shared by fixed rows and fixed columns; `current` refers to whichever count is being changed.
bool GridModel::SetFixedCount(bool rows, std::int32_t fixed) {
    std::int32_t& current = rows ? fixed_rows_ : fixed_columns_;
    if (fixed < 0) return false;
    if (fixed == current) return true;
    ClearSelection();
    DropTopLeftCache();
    const std::int32_t count = rows ? row_count_ : column_count_;
    // Example: with 2 rows, SetFixedRowCount(4) first grows the grid to 4 rows; if that fails it
    // returns false with the fixed count unchanged, though the selection has already been cleared.
    if (fixed > count && !(rows ? SetRowCount(fixed) : SetColumnCount(fixed))) return false;
    const std::int32_t focus_index = rows ? focus_.row : focus_.column;
    // The cell that loses the focus loses its focus mark too, or two frames would show.
    if (focus_index >= 0 && focus_index < fixed) SetFocusCell({});
    // RefixCells gets the old count from `current`, so it must run before `current` is
    // overwritten.
    if (!virtual_mode_) RefixCells(rows, current, fixed);
    current = fixed;
    OnLayoutChanged();
    Invalidate();
    return true;
}

// Only cells between the old and new fixed counts change band, clamped to the grid's size.
// Example: with 10 rows, going from 1 to 3 fixed rows marks rows 1 and 2, every column, as fixed
// rows.
void GridModel::RefixCells(bool rows, std::int32_t old_fixed, std::int32_t new_fixed) {
    const std::uint32_t band_bits = rows ? kFixedRowBits : kFixedColumnBits;
    const std::uint32_t band_flag = rows ? kStateFixedRow : kStateFixedColumn;
    const bool becoming_fixed = new_fixed > old_fixed;
    const std::int32_t first = std::min(old_fixed, new_fixed);
    const std::int32_t last = std::min(std::max(old_fixed, new_fixed), rows ? row_count_ : column_count_);
    const std::int32_t row_begin = rows ? first : 0, row_end = rows ? last : row_count_;
    const std::int32_t column_begin = rows ? 0 : first, column_end = rows ? column_count_ : last;
    for (std::int32_t r = row_begin; r < row_end; ++r) {
        for (std::int32_t c = column_begin; c < column_end; ++c) {
            CGridCellBase& cell = *StoredCell(r, c);
            const bool fixed_the_other_way = rows ? c < fixed_columns_ : r < fixed_rows_;
            if (!becoming_fixed && fixed_the_other_way) {
                // Still a fixed cell of the other band: only its flag for this band goes.
                cell.SetState(cell.GetState() & ~band_flag);
                continue;
            }
            cell.SetState(becoming_fixed ? cell.GetState() | band_bits : cell.GetState() & ~band_bits);
            // Own colours go back to kDefaultColour, the marker FillVirtualCell also uses for
            // values left to the default cell.
            cell.SetTextColour(kDefaultColour);
            cell.SetBackColour(kDefaultColour);
        }
    }
}

// --- sizes ---

std::int32_t GridModel::GetRowHeight(std::int32_t row) const {
    // -1 marks an index out of range; a real height is never negative, because the setters refuse
    // negative values.
    return row >= 0 && row < row_count_ ? heights_.Get(row) : -1;
}

std::int32_t GridModel::GetColumnWidth(std::int32_t column) const {
    return column >= 0 && column < column_count_ ? widths_.Get(column) : -1;
}

bool GridModel::SetRowHeight(std::int32_t row, std::int32_t height) {
    // A height of 0 is accepted and hides the row; only the layout hook runs, with no repaint.
    if (row < 0 || row >= row_count_ || height < 0) return false;
    heights_.Set(row, height);
    DropTopLeftCache();
    OnLayoutChanged();
    return true;
}

bool GridModel::SetColumnWidth(std::int32_t column, std::int32_t width) {
    if (column < 0 || column >= column_count_ || width < 0) return false;
    widths_.Set(column, width);
    DropTopLeftCache();
    OnLayoutChanged();
    return true;
}

// --- cell shortcuts ---

namespace {
// Virtual mode is refused because the scratch cell is refilled on the next GetCell, so any change
// would be lost.
template <typename Apply>
bool WithStoredCell(GridModel& grid, std::int32_t row, std::int32_t column, Apply apply) {
    if (grid.IsVirtualMode()) return false;
    CGridCellBase* cell = grid.GetCell(row, column);
    if (!cell) return false;
    apply(*cell);
    return true;
}
}  // namespace

bool GridModel::SetItemText(std::int32_t row, std::int32_t column, std::string_view text) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetText(text); });
}
std::string GridModel::GetItemText(std::int32_t row, std::int32_t column) {
    // This also works in virtual mode, reading the scratch cell; the text is copied before another
    // GetCell can overwrite it.
    CGridCellBase* cell = GetCell(row, column);
    return cell ? std::string(cell->GetText()) : std::string();
}
bool GridModel::SetItemImage(std::int32_t row, std::int32_t column, std::int32_t image) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetImage(image); });
}
bool GridModel::SetItemData(std::int32_t row, std::int32_t column, std::uint32_t data) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetData(data); });
}
bool GridModel::SetItemState(std::int32_t row, std::int32_t column, std::uint32_t state) {
    // The whole state value is written, selected bit included, so the map below is updated to
    // match that bit.
    if (!WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetState(state); })) return false;
    // The selection map follows the selected bit.
    if (state & kStateSelected) {
        selection_.Add({row, column});
    } else {
        selection_.Remove({row, column});
    }
    return true;
}
std::uint32_t GridModel::GetItemState(std::int32_t row, std::int32_t column) {
    CGridCellBase* cell = GetCell(row, column);
    // 0 for an invalid cell.
    return cell ? cell->GetState() : 0;
}
bool GridModel::SetItemFormat(std::int32_t row, std::int32_t column, std::uint32_t format) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetFormat(format); });
}
bool GridModel::SetItemBackColour(std::int32_t row, std::int32_t column, Colour colour) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetBackColour(colour); });
}
bool GridModel::SetItemTextColour(std::int32_t row, std::int32_t column, Colour colour) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetTextColour(colour); });
}
bool GridModel::SetItemFont(std::int32_t row, std::int32_t column, const LogicalFont* font) {
    return WithStoredCell(*this, row, column, [&](CGridCellBase& cell) { cell.SetFont(font); });
}

// --- fonts, colours, flags ---

void GridModel::SetGridFont(const LogicalFont& font, bool repaint) {
    // Only the four default cells are given the font; the only hook called is Invalidate, and only
    // when repaint is set.
    for (CGridDefaultCell& cell : default_cells_) cell.SetFont(&font);
    if (repaint) Invalidate();
}

void GridModel::OnSystemColourChange() {
    // The old values are kept so that only colours still equal to them, the ones never customised,
    // are replaced.
    const Colour old_text = text_colour_, old_window = window_colour_, old_face = face_colour_,
                 old_shadow = shadow_colour_;
    TakeSystemColours();
    for (CGridDefaultCell& cell : default_cells_) {
        if (cell.GetTextColour() == old_text) cell.SetTextColour(text_colour_);
        // The window colour is checked first, so if the old window and face colours were equal,
        // the cell takes the new window colour.
        if (cell.GetBackColour() == old_window) {
            cell.SetBackColour(window_colour_);
        } else if (cell.GetBackColour() == old_face) {
            cell.SetBackColour(face_colour_);
        }
    }
    if (grid_back_colour_ == old_shadow) grid_back_colour_ = shadow_colour_;
    Invalidate();
}

void GridModel::SetGridLines(GridLines lines) {
    grid_lines_ = lines;
    Invalidate();
}

void GridModel::SetDrawingAllowed(bool allowed) {
    // Only a change from off to on recomputes the layout and repaints; turning drawing off, or on
    // again, does nothing more.
    const bool turned_on = allowed && !drawing_allowed_;
    drawing_allowed_ = allowed;
    if (turned_on) {
        OnLayoutChanged();
        Invalidate();
    }
}

// --- focus and selection ---

void GridModel::SetFocusCell(CellId cell) {
    // An invalid cell means no focus, stored as {}.
    if (!IsValid(cell)) cell = {};
    if (cell == focus_) return;
    const CellId old = focus_;
    focus_ = cell;
    // Stored cells carry the focused bit, moved from the old cell to the new one; virtual cells
    // get it computed in FillVirtualCell.
    if (!virtual_mode_) {
        if (IsValid(old)) {
            CGridCellBase* previous = StoredCell(old.row, old.column);
            previous->SetState(previous->GetState() & ~static_cast<std::uint32_t>(kStateFocused));
        }
        if (IsValid(cell)) {
            CGridCellBase* next = StoredCell(cell.row, cell.column);
            next->SetState(next->GetState() | kStateFocused);
        }
    }
    if (IsValid(old)) InvalidateCell(old.row, old.column);
    if (IsValid(cell)) InvalidateCell(cell.row, cell.column);
}

void GridModel::SelectCell(CellId cell, bool selected) {
    if (!IsValid(cell)) return;
    if (selected) {
        // The map changes in both modes; only stored cells also carry the bit.
        selection_.Add(cell);
    } else {
        selection_.Remove(cell);
    }
    if (!virtual_mode_) {
        CGridCellBase* stored = StoredCell(cell.row, cell.column);
        std::uint32_t state = stored->GetState() & ~static_cast<std::uint32_t>(kStateSelected);
        stored->SetState(selected ? state | kStateSelected : state);
    }
    InvalidateCell(cell.row, cell.column);
}

void GridModel::SetSelectedRange(const CellRange& requested, bool keep) {
    CellRange range = requested;
    // Only the upper ends are clamped. Example: rows 2 to 50 on a 10-row grid become rows 2 to 9.
    if (range.IsValid()) {
        range.max_row = std::min(range.max_row, row_count_ - 1);
        range.max_column = std::min(range.max_column, column_count_ - 1);
    }
    SelectionMap next;
    if (range.IsValid()) next.AddRange(range);
    // With `keep`, the kept-selection map is merged in; without it, every cell outside the range
    // ends up unselected.
    if (keep) next.AddAll(kept_selection_);
    ReplaceSelection(std::move(next));
}

void GridModel::ClearSelection() { ReplaceSelection(SelectionMap{}); }

// Whole blocks at a time: stored cells get their selected bit changed only
// where it changes, virtual cells have none to change.
void GridModel::ReplaceSelection(SelectionMap next) {
    if (!virtual_mode_) {
        auto set_bit = [this](CellId cell, bool selected) {
            if (!IsValid(cell)) return;
            CGridCellBase* stored = StoredCell(cell.row, cell.column);
            const std::uint32_t state = stored->GetState() & ~static_cast<std::uint32_t>(kStateSelected);
            stored->SetState(selected ? state | kStateSelected : state);
        };
        selection_.ForEach([&](CellId cell) {
            if (!next.Contains(cell)) set_bit(cell, false);
        });
        next.ForEach([&](CellId cell) {
            if (!selection_.Contains(cell)) set_bit(cell, true);
        });
    }
    // Repaints unless both the old and new selections are empty, so an unchanged non-empty
    // selection still repaints.
    const bool changed = !(selection_.Empty() && next.Empty());
    selection_ = std::move(next);
    if (changed) Invalidate();
}

void GridModel::ReorderRows(std::int32_t first, const std::vector<int>& order) {
    // The computation is done in 64 bits so that first plus the order size cannot overflow.
    if (virtual_mode_ || first < 0 || first + static_cast<std::int64_t>(order.size()) > row_count_) return;
    std::vector<std::int32_t> heights;
    heights.reserve(order.size());
    // All heights and rows are collected before any is written back, so a source row is not
    // overwritten before it is read.
    for (int from : order) heights.push_back(heights_.Get(from));
    std::vector<Row> moved;
    moved.reserve(order.size());
    for (int from : order) moved.push_back(std::move(rows_[static_cast<std::size_t>(from)]));
    // Example: first 2, order {4, 2, 3}: old row 4 goes to 2, row 2 to 3, row 3 to 4, and each
    // cell gets its new coordinates.
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const std::int32_t row = first + static_cast<std::int32_t>(i);
        rows_[static_cast<std::size_t>(row)] = std::move(moved[i]);
        if (heights_.Get(row) != heights[i]) heights_.Set(row, heights[i]);
        for (std::size_t c = 0; c < rows_[static_cast<std::size_t>(row)].size(); ++c)
            rows_[static_cast<std::size_t>(row)][c]->SetCoordinates(row, static_cast<std::int32_t>(c));
    }
    // The selection map, focus and anchor stay at their coordinates and do not follow the moved
    // rows; nothing is repainted here.
    DropTopLeftCache();
}

// --- modified marks, virtual mode, deleting ---

void GridModel::SetModified(bool modified, std::int32_t row, std::int32_t column) {
    // A negative row or column means the grid-wide flag.
    if (row < 0 || column < 0) {
        modified_ = modified;
        if (modified) {
            sort_column_ = -1;
        } else if (!virtual_mode_) {
            for (Row& cells : rows_)
                for (auto& cell : cells) cell->SetState(cell->GetState() & ~static_cast<std::uint32_t>(kStateModified));
        }
        return;
    }
    if (!IsValid(row, column) || virtual_mode_) return;
    CGridCellBase* cell = StoredCell(row, column);
    std::uint32_t state = cell->GetState() & ~static_cast<std::uint32_t>(kStateModified);
    cell->SetState(modified ? state | kStateModified : state);
    if (modified) {
        modified_ = true;
        // Only editing the sort column makes the current sort order out of date.
        if (column == sort_column_) sort_column_ = -1;
    }
}

bool GridModel::GetModified(std::int32_t row, std::int32_t column) {
    if (row < 0 || column < 0) return modified_;
    CGridCellBase* cell = GetCell(row, column);
    // Reads the cell's modified bit; false for an invalid cell.
    return cell && cell->IsModified();
}

void GridModel::SetVirtualMode(bool on) {
    if (on == virtual_mode_) return;
    ClearSelection();
    if (on) {
        // Turning virtual mode on frees every stored cell but keeps the counts and sizes.
        for (Row& row : rows_)
            for (auto& cell : row) DestroyCell(std::move(cell));
        rows_.clear();
        virtual_mode_ = true;
    } else {
        virtual_mode_ = false;
        const std::int32_t rows = row_count_;
        // row_count_ is zeroed so that SetRowCount builds cells for every row. If that fails, the
        // grid is left with zero rows and the focus is kept.
        row_count_ = 0;
        heights_.Resize(0, 0);
        // Stored cells for the rows the virtual grid had.
        if (!SetRowCount(rows)) return;
    }
    focus_ = {};
    Invalidate();
}

void GridModel::SendCacheHint(const CellRange& range) {
    // Outside virtual mode the owner has nothing to cache, so no notification is sent.
    if (!virtual_mode_) return;
    CacheHintRecord record;
    record.header.code = static_cast<std::uint32_t>(notify::kCacheHint);
    record.range = range;
    SendNotification(record.header);
}

std::intptr_t GridModel::SendCellNotification(std::int32_t code, std::int32_t row, std::int32_t column) {
    GridNotifyRecord record;
    record.header.code = static_cast<std::uint32_t>(code);
    record.row = row;
    record.column = column;
    // The owner's answer comes back unchanged from the SendNotification hook.
    return SendNotification(record.header);
}

EditorHandle GridModel::OpenEditor(CGridCellBase&, std::int32_t, std::int32_t, Rect, Point, std::uint32_t,
                                   std::uint32_t) {
    // Without a window-side override no editor opens, so cell editing does nothing.
    return nullptr;
}

void GridModel::DeleteAllItems() {
    // Both selection maps and every stored cell go; the virtual-mode flag and the colours stay.
    ClearSelection();
    kept_selection_.Clear();
    for (Row& row : rows_)
        for (auto& cell : row) DestroyCell(std::move(cell));
    rows_.clear();
    focus_ = {};
    anchor_ = {};
    row_count_ = column_count_ = fixed_rows_ = fixed_columns_ = 0;
    heights_.Clear();
    widths_.Clear();
    DropTopLeftCache();
    OnLayoutChanged();
    // SetModified(true) also clears the sort column; the repaint is left to the OnLayoutChanged
    // hook and the caller.
    SetModified(true);
}

}  // namespace zandor::grid
