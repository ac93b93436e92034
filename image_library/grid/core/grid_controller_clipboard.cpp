// Copy, cut, paste, Delete and select all, and the edit commands.
#include "image_library/grid/core/grid_controller.h"

#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "support/core/guarded_call.h"

namespace zandor::grid {

// Builds the clipboard text for the current selection, or returns an empty string when there is no
// valid selection. BuildClipboardText gets three callbacks: one tells whether a row is visible
// (height above 0), one whether a column is visible (width above 0), and one gives a cell's text.
// The text callback returns nullptr for an unselected cell and an empty string for a selected
// position that has no cell object.
std::string GridController::BuildSelectionText() {
    const CellRange range = GetSelectedRange();
    if (!IsValid(range)) return {};
    // The owner is told the range before any cell is read. The EndHint guard below then sends an
    // empty range when the method leaves, so every hint is closed.
    SendCacheHint(range);
    // The owner hears the end of the range on every way out, a failure included.
    struct EndHint {
        GridController& grid;
        ~EndHint() {
            support::GuardedRun([&] { grid.SendCacheHint(CellRange{}); });
        }
    } end_hint{*this};
    // The cell callback returns a pointer into scratch_text_. The next call overwrites that
    // buffer, so each returned pointer stays valid only until the callback runs again.
    const ClipboardSource source{[this](int r) { return GetRowHeight(r) > 0; },
                                 [this](int c) { return GetColumnWidth(c) > 0; },
                                 [this](int r, int c) -> const char* {
                                     if (!IsCellSelected(r, c)) return nullptr;
                                     CGridCellBase* cell = GetCell(r, c);
                                     if (!cell) return "";
                                     scratch_text_.assign(cell->GetText());
                                     return scratch_text_.c_str();
                                 }};
    return BuildClipboardText(range, source);
}

bool GridController::Copy() {
    // With no valid selection this returns false before the guarded call, so the clipboard is left
    // untouched.
    if (!IsValid(GetSelectedRange())) return false;
    // Out of memory copies nothing and says so.
    return support::GuardedCall(false, [&] { return PutTextOnClipboard(BuildSelectionText()); });
}

bool GridController::Cut() {
    // A grid that is not editable, or is in virtual mode, refuses the cut entirely, so nothing is
    // copied either.
    if (!Options().editable || IsVirtualMode()) return false;
    // The cells are cleared only when their text is safely on the clipboard.
    if (!Copy()) return false;
    // A failed copy returns early above, so cells are cleared only after their text has reached
    // the clipboard.
    return ClearSelectedText();
}

bool GridController::ClearSelectedText() {
    if (IsVirtualMode()) return false;
    const CellRange range = GetSelectedRange();
    // An empty selection has nothing to clear, and that counts as success.
    if (!IsValid(range)) return true;
    // Every cell of the bounding range is visited, but only cells that are selected and editable
    // are cleared. A selection that is not a rectangle therefore keeps its unselected gaps.
    for (std::int32_t r = range.min_row; r <= range.max_row; ++r)
        for (std::int32_t c = range.min_column; c <= range.max_column; ++c)
            if (IsCellSelected(r, c) && CellEditable(r, c)) WriteCellText(r, c, "");
    Invalidate();
    return true;
}

bool GridController::WriteCellText(std::int32_t row, std::int32_t column, const std::string& text) {
    CGridCellBase* cell = GetCell(row, column);
    if (!cell) return false;
    // Text that is already equal returns true without marking the cell modified or repainting it.
    // The result is false only when no cell object exists.
    if (cell->GetText() == text) return true;
    cell->SetText(text);
    SetModified(true, row, column);
    InvalidateCell(row, column);
    return true;
}

// All or nothing: the text is parsed (as far as the grid has room) and every
// old text kept before the first cell changes, so that running out of memory
// half-way puts every cell back and reports a failed paste.
bool GridController::PasteText(const char* data, std::size_t size, CellId at, bool select_pasted) {
    // Virtual mode, an invalid start cell, or a start cell that cannot be edited refuses the paste
    // before any parsing.
    if (IsVirtualMode() || !IsValid(at) || !CellEditable(at.row, at.column)) return false;
    return support::GuardedCall(false, [&] {
        ClipboardLimits room;
        // The room limits parsing to the cells from the start cell to the grid's end. For example,
        // 10 rows with at.row 7 parse at most 3 lines.
        room.lines = static_cast<std::size_t>(GetRowCount() - at.row);
        room.fields = static_cast<std::size_t>(GetColumnCount() - at.column);
        const ClipboardLines lines = ParseClipboardText(data, size, room);
        const PasteTarget target{GetRowCount(), GetColumnCount(), [this](int r) { return GetRowHeight(r) > 0; },
                                 [this](int c) { return GetColumnWidth(c) > 0; },
                                 [this](int r, int c) { return CellEditable(r, c); }};
        struct Write {
            CellId cell;
            // This points into lines, which outlives the writes vector inside this lambda.
            const std::string* text;
            std::string old;
        };
        std::vector<Write> writes;
        // The placement callback only records planned writes; no cell changes yet. Cells whose
        // text already matches are left out, so they are not marked modified.
        const CellRange reached = PlacePastedText(lines, at, target, [&](int r, int c, const std::string& t) {
            CGridCellBase* cell = GetCell(r, c);
            if (cell && cell->GetText() != t) writes.push_back({{r, c}, &t, std::string(cell->GetText())});
        });
        // written counts the cells whose SetText succeeded. On a throw, only those cells are
        // restored, newest first.
        std::size_t written = 0;
        try {
            for (; written < writes.size(); ++written)
                GetCell(writes[written].cell.row, writes[written].cell.column)->SetText(*writes[written].text);
            // The selection change sits inside the try as well, so a failure there also puts every
            // written cell back.
            if (select_pasted && reached.IsValid())
                SetSelectedRange(reached);
            else
                ClearSelection();
        } catch (...) {
            // Each cell's buffer held its old text before, so putting it back needs no memory.
            while (written > 0) {
                const Write& w = writes[--written];
                GetCell(w.cell.row, w.cell.column)->SetText(w.old);
            }
            // The rethrow lets GuardedCall turn the failure into a false result.
            throw;
        }
        // Modified flags and repaints come only after every write has succeeded, so a rolled-back
        // paste marks nothing.
        for (const Write& w : writes) {
            SetModified(true, w.cell.row, w.cell.column);
            InvalidateCell(w.cell.row, w.cell.column);
        }
        // During a drop onto this grid's own drag, the range that was written is kept so the
        // drag's move in OnMouseMove leaves those cells alone.
        if (self_drop_pending_) self_drop_range_ = reached;
        Invalidate();
        return true;
    });
}

bool GridController::Paste() {
    // The paste starts at the selection's top-left cell. Without one it uses the focus cell, and
    // without that the top-left non-fixed cell.
    CellId at{GetSelectedRange().min_row, GetSelectedRange().min_column};
    if (!IsValid(at)) at = GetFocusCell();
    if (!IsValid(at)) at = GetTopLeftNonFixedCell();
    if (!IsValid(at) || !CellEditable(at.row, at.column) || IsVirtualMode()) return false;
    bool pasted = false;
    // The text is read where it lies: a huge clipboard is never copied.
    const bool read = support::GuardedCall(false, [&] {
        // The callback gets the clipboard's own buffer and reports whether the paste worked.
        return ReadClipboardText([&](const char* data, std::size_t size) {
            pasted = PasteText(data, size, at, false);
            return pasted;
        });
    });
    return read && pasted;
}

void GridController::SelectAll() {
    if (!Options().selection_allowed) return;
    SendCellNotification(notify::kSelectionChanging, -1, -1);
    KeptSelection().Clear();
    // The range runs from the first non-fixed row and column to the last, so fixed cells are never
    // selected this way.
    SetSelectedRange({GetFixedRowCount(), GetFixedColumnCount(), GetRowCount() - 1, GetColumnCount() - 1});
    SendCellNotification(notify::kSelectionChanged, -1, -1);
    Invalidate();
}

bool GridController::IsCommandEnabled(std::uint32_t id) {
    switch (id) {
    case command::kCopy: return GetSelectedCount() > 0;
    case command::kCut: return Options().editable && GetSelectedCount() > 0;
    case command::kPaste: {
        const CellId focus = GetFocusCell();
        // Unlike Paste itself, which tries the selection's top-left first, this check looks only
        // at the focus cell.
        return IsValid(focus) && CellEditable(focus.row, focus.column) && ClipboardHasText();
    }
    case command::kSelectAll: return Options().selection_allowed;
    default: return false;
    }
}

bool GridController::OnCommand(std::uint32_t id) {
    switch (id) {
    // Each known command reports true (handled) whether or not its action succeeded. False means
    // the id is not one of these four.
    case command::kCopy: Copy(); return true;
    case command::kCut: Cut(); return true;
    case command::kPaste: Paste(); return true;
    case command::kSelectAll: SelectAll(); return true;
    default: return false;
    }
}
}  // namespace zandor::grid
