/*
 * Answers the accessible objects' questions about the grid in terms of elements. Each function
 * takes a view that pairs the grid with its window and reads live grid state, keeping nothing
 * between calls. Cell text is read inside an OwnerReading scope, so a virtual grid's owner gets
 * its cache hints. Child ids number a table's rows first and then every cell in row-major order;
 * ChildById and CellEventChildId share that numbering. Positions are worked out in 64-bit client
 * coordinates and turned into screen RECTs only at the end.
 */
#include "image_library/grid/win/grid_accessible_view.h"

#include <oleacc.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "support/core/guarded_call.h"
#include "support/win/text_encoding.h"

namespace zandor::grid::win {
namespace {

// A virtual grid's owner learns which cells are about to be read, and that
// the reading is over, as it does around a paint.
class OwnerReading {
public:
    // The hint for `range` goes out before any cell is read, and the empty range closes it when
    // the scope ends. Each ReadCell or JoinedTexts call is thus bracketed by one pair of hints.
    OwnerReading(CGridCtrl& grid, const CellRange& range) : grid_(grid) { grid_.SendCacheHint(range); }
    // A failure here would end the process from a destructor: it only costs the owner its closing hint.
    ~OwnerReading() { support::GuardedRun([this] { grid_.SendCacheHint(CellRange{}); }); }
    // A copy would send a second closing hint.
    OwnerReading(const OwnerReading&) = delete;
    OwnerReading& operator=(const OwnerReading&) = delete;

private:
    CGridCtrl& grid_;
};

struct CellFacts {
    std::string text;
    // Starts as true, so a cell that GetCell cannot produce is reported with empty text and as
    // read-only.
    bool read_only = true;
};

// The edit-kind test applies only to cells that are CGridCell. Other cell types are judged by the
// grid's editable option, their own IsReadOnly, and whether they lie in a fixed row or column.
CellFacts ReadCell(const AccessibleGrid& view, std::int32_t row, std::int32_t column) {
    CGridCtrl& grid = view.grid;
    OwnerReading reading(grid, {row, column, row, column});
    CellFacts facts;
    CGridCellBase* cell = grid.GetCell(row, column);
    if (!cell) return facts;
    facts.text.assign(cell->GetText());
    const auto* stored = dynamic_cast<const CGridCell*>(cell);
    // Fixed cells are headings: nothing edits them.
    facts.read_only = !grid.Options().editable || cell->IsReadOnly() || row < grid.GetFixedRowCount() ||
                      column < grid.GetFixedColumnCount() || (stored && stored->GetEditKind() == EditKind::kNone);
    return facts;
}

// The non-empty texts of a block of cells, joined by spaces.
std::string JoinedTexts(const AccessibleGrid& view, const CellRange& range) {
    // An invalid range gives empty text without sending a cache hint.
    if (!view.grid.IsValid(range)) return {};
    OwnerReading reading(view.grid, range);
    // Cells are visited row by row, left to right. Empty or missing cells add no space, so the
    // texts "A", "" and "B" give "A B".
    std::string joined;
    for (std::int32_t row = range.min_row; row <= range.max_row; ++row) {
        for (std::int32_t column = range.min_column; column <= range.max_column; ++column) {
            CGridCellBase* cell = view.grid.GetCell(row, column);
            if (!cell || cell->GetText().empty()) continue;
            if (!joined.empty()) joined += ' ';
            joined.append(cell->GetText());
        }
    }
    return joined;
}

// --- geometry ---

std::int32_t ClampToInt32(std::int64_t value) {
    // Keeps a RECT edge from wrapping around: a start of 3000000000 becomes 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Client coordinate where index `index` of an axis starts, also when it is scrolled out of view.
std::int64_t AxisStart(const AxisSizes& sizes, std::int32_t fixed, std::int32_t first_scrolled, std::int32_t index) {
    // A fixed index sits at its own start. A scrolled index follows the fixed band, shifted by the
    // first scrolled index in view. For example, with fixed=1, first_scrolled=10, Start(1)=20,
    // Start(10)=200 and Start(12)=240, index 12 starts at 20+240-200=60. An index scrolled above
    // the view comes out before the band's end and may be negative.
    if (index < fixed) return sizes.Start(index);
    return sizes.Start(fixed) + sizes.Start(index) - sizes.Start(first_scrolled);
}

bool OnScreen(const AxisSizes& sizes, std::int32_t fixed, std::int32_t first, std::int32_t last, std::int32_t client,
              std::int32_t index) {
    // A zero or negative size means the index is hidden and never on screen. A fixed index counts
    // as shown if it starts before the client edge. A scrolled index counts only if it lies within
    // first..last, the visible non-fixed range.
    if (sizes.Get(index) <= 0) return false;
    if (index < fixed) return sizes.Start(index) < client;
    return index >= first && index <= last;
}

bool RowOnScreen(const AccessibleGrid& view, std::int32_t row) {
    const CellRange visible = view.grid.GetVisibleNonFixedCellRange();
    return OnScreen(view.grid.RowHeights(), view.grid.GetFixedRowCount(), visible.min_row, visible.max_row,
                    view.grid.GetViewport().client.height, row);
}

bool ColumnOnScreen(const AccessibleGrid& view, std::int32_t column) {
    const CellRange visible = view.grid.GetVisibleNonFixedCellRange();
    return OnScreen(view.grid.ColumnWidths(), view.grid.GetFixedColumnCount(), visible.min_column,
                    visible.max_column, view.grid.GetViewport().client.width, column);
}

// In client coordinates, right and bottom outside.
struct Extent {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// The table is the whole client area. A row runs from x=0 to the end of the last column, found by
// passing the column count as the index one past the end, and is cut at the client width; its left
// edge stays 0 even when columns are scrolled. A cell's extent is not cut, so a cell scrolled out
// of view lies partly or wholly outside the client area.
Extent ClientExtentOf(const AccessibleGrid& view, const AccessibleElement& element) {
    CGridCtrl& grid = view.grid;
    const Size client = grid.GetViewport().client;
    if (element.kind == AccessibleKind::kTable) return {0, 0, client.width, client.height};
    const CellId top_left = grid.GetTopLeftNonFixedCell();
    const AxisSizes& heights = grid.RowHeights();
    const AxisSizes& widths = grid.ColumnWidths();
    Extent extent;
    extent.top = AxisStart(heights, grid.GetFixedRowCount(), top_left.row, element.row);
    extent.bottom = extent.top + heights.Get(element.row);
    if (element.kind == AccessibleKind::kRow) {
        const std::int64_t cells_end =
            AxisStart(widths, grid.GetFixedColumnCount(), top_left.column, grid.GetColumnCount());
        extent.right = std::min<std::int64_t>(cells_end, client.width);
        return extent;
    }
    extent.left = AxisStart(widths, grid.GetFixedColumnCount(), top_left.column, element.column);
    extent.right = extent.left + widths.Get(element.column);
    return extent;
}

POINT ClientOrigin(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

}  // namespace

// Checked on every call because objects outlive changes to the grid: an object made for row 9
// stops existing once the grid has only 9 rows.
bool ElementExists(const AccessibleGrid& view, const AccessibleElement& element) {
    switch (element.kind) {
    case AccessibleKind::kTable: return true;
    case AccessibleKind::kRow: return element.row >= 0 && element.row < view.grid.GetRowCount();
    case AccessibleKind::kCell: return view.grid.IsValid(element.row, element.column);
    }
    return false;
}

// Fixed rows and columns are children like any others, so the table has one child per row of any
// kind.
std::int32_t ChildCount(const AccessibleGrid& view, const AccessibleElement& element) {
    switch (element.kind) {
    case AccessibleKind::kTable: return view.grid.GetRowCount();
    case AccessibleKind::kRow: return view.grid.GetColumnCount();
    case AccessibleKind::kCell: return 0;
    }
    return 0;
}

bool ChildById(const AccessibleGrid& view, const AccessibleElement& parent, LONG child_id, AccessibleElement& child) {
    const std::int64_t rows = view.grid.GetRowCount(), columns = view.grid.GetColumnCount();
    // Ids start at 1. Under a table, ids 1..rows name rows, and higher ids name cells in row-major
    // order. With 3 rows and 4 columns: id 2 is row 1; id 4 is cell (0,0); id 10 gives flat 6,
    // which is cell (1,2); id 16 gives flat 12, whose row 3 is past the end, so the answer is
    // false. Under a row, id k is cell k-1 of that row. Cells have no children.
    if (child_id <= 0) return false;
    switch (parent.kind) {
    case AccessibleKind::kTable: {
        if (child_id <= rows) {
            child = AccessibleElement::Row(static_cast<std::int32_t>(child_id - 1));
            return true;
        }
        if (columns == 0) return false;
        const std::int64_t flat = child_id - rows - 1;
        if (flat / columns >= rows) return false;
        child = AccessibleElement::Cell(static_cast<std::int32_t>(flat / columns), static_cast<std::int32_t>(flat % columns));
        return true;
    }
    case AccessibleKind::kRow:
        if (child_id > columns) return false;
        child = AccessibleElement::Cell(parent.row, static_cast<std::int32_t>(child_id - 1));
        return true;
    case AccessibleKind::kCell: return false;
    }
    return false;
}

// Inverts ChildById's cell numbering: id = rows + 1 + row*columns + column. With 3 rows and 4
// columns, cell (1,2) gets 10. An invalid cell, or an id too large for a LONG, falls back to
// CHILDID_SELF, which makes the event refer to the table.
LONG CellEventChildId(const AccessibleGrid& view, CellId cell) {
    const std::int64_t rows = view.grid.GetRowCount(), columns = view.grid.GetColumnCount();
    if (!view.grid.IsValid(cell)) return CHILDID_SELF;
    const std::int64_t id = rows + 1 + static_cast<std::int64_t>(cell.row) * columns + cell.column;
    return id > LONG_MAX ? CHILDID_SELF : static_cast<LONG>(id);
}

std::string ElementName(const AccessibleGrid& view, const AccessibleElement& element) {
    switch (element.kind) {
    case AccessibleKind::kTable: {
        // The table is named by the window's text. GetWindowTextLengthW may report more characters
        // than GetWindowTextW then copies, so the buffer is cut to the count actually copied
        // before conversion.
        const int length = GetWindowTextLengthW(view.window);
        if (length <= 0) return {};
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(view.window, text.data(), length + 1)));
        return support::wide_to_ansi(text);
    }
    case AccessibleKind::kRow: {
        // The row's headings: its fixed cells.
        const std::int32_t fixed = view.grid.GetFixedColumnCount();
        if (fixed == 0) return {};
        return JoinedTexts(view, {element.row, 0, element.row, fixed - 1});
    }
    case AccessibleKind::kCell: return ReadCell(view, element.row, element.column).text;
    }
    return {};
}

// A cell below the fixed rows is described by the headings above it in its column. With 2 fixed
// rows, cell (5,3) gets the texts of (0,3) and (1,3) joined. Heading-row cells, rows, the table,
// and any grid without fixed rows get no description.
std::string ElementDescription(const AccessibleGrid& view, const AccessibleElement& element) {
    const std::int32_t fixed = view.grid.GetFixedRowCount();
    if (element.kind != AccessibleKind::kCell || element.row < fixed || fixed == 0) return {};
    return JoinedTexts(view, {0, element.column, fixed - 1, element.column});
}

LONG ElementRole(const AccessibleGrid& view, const AccessibleElement& element) {
    switch (element.kind) {
    case AccessibleKind::kTable: return ROLE_SYSTEM_TABLE;
    case AccessibleKind::kRow: return ROLE_SYSTEM_ROW;
    case AccessibleKind::kCell:
        // The fixed-row test comes first, so a corner cell that lies in both a fixed row and a
        // fixed column is a column header.
        if (element.row < view.grid.GetFixedRowCount()) return ROLE_SYSTEM_COLUMNHEADER;
        if (element.column < view.grid.GetFixedColumnCount()) return ROLE_SYSTEM_ROWHEADER;
        return ROLE_SYSTEM_CELL;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Fixed cells are never focusable or selectable, in line with SelectElement refusing to focus a
// heading. A cell is focused only when it is the focus cell and the grid or one of its children
// holds the keyboard focus. The read-only test goes through ReadCell, so asking for a cell's state
// also sends the owner a cache hint. A zero-size row or column makes a cell both invisible and off
// screen, since OnScreen treats zero size as not shown.
LONG ElementState(const AccessibleGrid& view, const AccessibleElement& element) {
    CGridCtrl& grid = view.grid;
    LONG state = 0;
    switch (element.kind) {
    case AccessibleKind::kTable:
        state |= STATE_SYSTEM_FOCUSABLE;
        if (GridHasKeyboardFocus(view)) state |= STATE_SYSTEM_FOCUSED;
        if (!IsWindowVisible(view.window)) state |= STATE_SYSTEM_INVISIBLE;
        if (grid.Options().selection_allowed) state |= STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
        return state;
    case AccessibleKind::kRow:
        if (grid.GetRowHeight(element.row) <= 0) state |= STATE_SYSTEM_INVISIBLE;
        if (!RowOnScreen(view, element.row)) state |= STATE_SYSTEM_OFFSCREEN;
        return state;
    case AccessibleKind::kCell: {
        const bool fixed = element.row < grid.GetFixedRowCount() || element.column < grid.GetFixedColumnCount();
        if (!fixed) {
            state |= STATE_SYSTEM_FOCUSABLE;
            if (grid.Options().selection_allowed) state |= STATE_SYSTEM_SELECTABLE;
        }
        if (grid.IsCellSelected(element.row, element.column)) state |= STATE_SYSTEM_SELECTED;
        if (grid.GetFocusCell() == CellId{element.row, element.column} && GridHasKeyboardFocus(view))
            state |= STATE_SYSTEM_FOCUSED;
        if (ReadCell(view, element.row, element.column).read_only) state |= STATE_SYSTEM_READONLY;
        if (grid.GetRowHeight(element.row) <= 0 || grid.GetColumnWidth(element.column) <= 0)
            state |= STATE_SYSTEM_INVISIBLE;
        if (!RowOnScreen(view, element.row) || !ColumnOnScreen(view, element.column)) state |= STATE_SYSTEM_OFFSCREEN;
        return state;
    }
    }
    return state;
}

// The client origin is added in 64 bits and each edge is then clamped, so an element scrolled far
// away gets edges pinned at the int32 limits.
RECT ElementScreenRect(const AccessibleGrid& view, const AccessibleElement& element) {
    const Extent extent = ClientExtentOf(view, element);
    const POINT origin = ClientOrigin(view.window);
    return RECT{ClampToInt32(extent.left + origin.x), ClampToInt32(extent.top + origin.y),
                ClampToInt32(extent.right + origin.x), ClampToInt32(extent.bottom + origin.y)};
}

// Hidden rows and columns are stepped over through NextVisible and PreviousVisible, and a negative
// index is read as none. From the table, only first and last child work, giving the first or last
// visible row. A row moves down (or next) and up (or previous), its children are its first or last
// visible cell, and left and right go nowhere. A cell moves in all four directions, with next and
// previous running along its row, and it has no children.
bool NavigateFrom(const AccessibleGrid& view, const AccessibleElement& from, LONG direction, AccessibleElement& to) {
    const AxisSizes& heights = view.grid.RowHeights();
    const AxisSizes& widths = view.grid.ColumnWidths();
    std::int32_t index = -1;
    switch (from.kind) {
    case AccessibleKind::kTable:
        if (direction == NAVDIR_FIRSTCHILD) index = heights.NextVisible(-1);
        if (direction == NAVDIR_LASTCHILD) index = heights.PreviousVisible(heights.Count());
        to = AccessibleElement::Row(index);
        return index >= 0;
    case AccessibleKind::kRow:
        switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_DOWN: index = heights.NextVisible(from.row); break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_UP: index = heights.PreviousVisible(from.row); break;
        case NAVDIR_FIRSTCHILD:
            to = AccessibleElement::Cell(from.row, widths.NextVisible(-1));
            return to.column >= 0;
        case NAVDIR_LASTCHILD:
            to = AccessibleElement::Cell(from.row, widths.PreviousVisible(widths.Count()));
            return to.column >= 0;
        default: return false;
        }
        to = AccessibleElement::Row(index);
        return index >= 0;
    case AccessibleKind::kCell:
        to = from;
        switch (direction) {
        case NAVDIR_NEXT:
        case NAVDIR_RIGHT: to.column = widths.NextVisible(from.column); break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_LEFT: to.column = widths.PreviousVisible(from.column); break;
        case NAVDIR_DOWN: to.row = heights.NextVisible(from.row); break;
        case NAVDIR_UP: to.row = heights.PreviousVisible(from.row); break;
        default: return false;
        }
        return to.row >= 0 && to.column >= 0;
    }
    return false;
}

// The point must lie both inside the client area and inside the element's extent, or the answer is
// false. Inside, the result goes at most one level down. The table gives the row under the point.
// A row gives the cell only if that cell is in the same row. A cell, or a point over no valid
// cell, gives the element itself.
bool HitTest(const AccessibleGrid& view, const AccessibleElement& element, POINT screen, AccessibleElement& to) {
    POINT client = screen;
    ScreenToClient(view.window, &client);
    const Size size = view.grid.GetViewport().client;
    if (client.x < 0 || client.y < 0 || client.x >= size.width || client.y >= size.height) return false;
    if (!ClientExtentOf(view, element).Contains(client)) return false;
    to = element;
    const CellId cell = view.grid.GetCellFromPoint({client.x, client.y});
    if (!view.grid.IsValid(cell)) return true;
    if (element.kind == AccessibleKind::kTable) to = AccessibleElement::Row(cell.row);
    if (element.kind == AccessibleKind::kRow && cell.row == element.row) to = AccessibleElement::Cell(cell);
    return true;
}

bool GridHasKeyboardFocus(const AccessibleGrid& view) {
    HWND focus = GetFocus();
    return focus && (focus == view.window || IsChild(view.window, focus));
}

// Cells are collected block by block; for a row element, each block is trimmed to that row, and a
// cell element gets none. The limit is checked before sorting, so a huge selection yields the
// first `limit` cells in block order, sorted row-major afterwards, and these are not necessarily
// the topmost cells. For example, block (0,0)-(1,1) with row element 1 gives (1,0) and (1,1).
std::vector<CellId> SelectedCells(const AccessibleGrid& view, const AccessibleElement& element, std::size_t limit) {
    std::vector<CellId> cells;
    if (element.kind == AccessibleKind::kCell) return cells;
    for (const CellRange& block : view.grid.Selection().Blocks()) {
        std::int32_t first_row = block.min_row, last_row = block.max_row;
        if (element.kind == AccessibleKind::kRow) {
            if (element.row < first_row || element.row > last_row) continue;
            first_row = last_row = element.row;
        }
        for (std::int32_t row = first_row; row <= last_row; ++row)
            for (std::int32_t column = block.min_column; column <= block.max_column; ++column) {
                if (cells.size() >= limit) return cells;
                cells.push_back({row, column});
            }
    }
    std::sort(cells.begin(), cells.end(),
              [](CellId a, CellId b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return cells;
}

HRESULT SelectElement(const AccessibleGrid& view, const AccessibleElement& element, LONG flags) {
    constexpr LONG kKnown = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION | SELFLAG_EXTENDSELECTION |
                            SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
    constexpr LONG kSelecting = kKnown & ~SELFLAG_TAKEFOCUS;
    // Every check comes before any change. Unknown bits, ADD together with REMOVE, or
    // TAKESELECTION with any other selecting flag give E_INVALIDARG. The table cannot be selected.
    // A grid without columns gives E_FAIL, and so does any selecting flag while selection is off.
    if (flags & ~kKnown) return E_INVALIDARG;
    if ((flags & SELFLAG_ADDSELECTION) && (flags & SELFLAG_REMOVESELECTION)) return E_INVALIDARG;
    if ((flags & SELFLAG_TAKESELECTION) && (flags & (kSelecting & ~SELFLAG_TAKESELECTION))) return E_INVALIDARG;
    if (element.kind == AccessibleKind::kTable) return DISP_E_MEMBERNOTFOUND;
    CGridCtrl& grid = view.grid;
    if (grid.GetColumnCount() == 0) return E_FAIL;
    // A row stands for all its cells; its focus cell is its first scrolling one.
    const CellRange target = element.kind == AccessibleKind::kCell
                                 ? CellRange{element.row, element.column, element.row, element.column}
                                 : CellRange{element.row, 0, element.row, grid.GetColumnCount() - 1};
    // For a row whose columns are all fixed, this column equals the column count and is invalid,
    // which the TAKEFOCUS check below refuses.
    const CellId focus_target{element.row,
                              element.kind == AccessibleKind::kCell ? element.column : grid.GetFixedColumnCount()};
    const bool selecting = (flags & kSelecting) != 0;
    if (selecting && !grid.Options().selection_allowed) return E_FAIL;
    if (flags & SELFLAG_TAKEFOCUS) {
        // The focus never rests on a heading.
        if (focus_target.row < grid.GetFixedRowCount() || focus_target.column < grid.GetFixedColumnCount() ||
            !grid.IsValid(focus_target))
            return E_INVALIDARG;
    }
    // Flags of 0 only validate: nothing changes and no notification is sent.
    if (flags == 0) return S_OK;

    // Any in-place edit ends before the focus or selection moves. kSelectionChanging goes out
    // before any change, and kSelectionChanged after the new selection is in place.
    grid.EndEditing();
    if (selecting) grid.SendCellNotification(notify::kSelectionChanging, focus_target.row, focus_target.column);
    if (flags & SELFLAG_TAKEFOCUS) {
        // The window takes the keyboard focus only if neither it nor one of its children already
        // has it.
        if (!GridHasKeyboardFocus(view)) SetFocus(view.window);
        grid.SetFocusCell(focus_target);
        grid.EnsureVisible(focus_target.row, focus_target.column);
    }
    if (selecting) {
        CellRange range = target;
        if (flags & SELFLAG_EXTENDSELECTION) {
            // EXTENDSELECTION grows the range to the rectangle spanning the anchor and the target:
            // anchor (2,1) with cell (5,3) gives rows 2-5 and columns 1-3. With no valid anchor,
            // the focus cell stands in, and TAKEFOCUS above has already moved that cell to the
            // target. With neither valid, only the target is used.
            CellId anchor = grid.GetSelectionAnchor();
            if (!grid.IsValid(anchor)) anchor = grid.GetFocusCell();
            if (grid.IsValid(anchor))
                range = {std::min(anchor.row, target.min_row), std::min(anchor.column, target.min_column),
                         std::max(anchor.row, target.max_row), std::max(anchor.column, target.max_column)};
        }
        // ADD and REMOVE work on the current selection. TAKESELECTION or EXTENDSELECTION without
        // them start from empty, and so replace the selection.
        const bool keep_others = (flags & (SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION)) != 0;
        SelectionMap next = keep_others ? grid.Selection() : SelectionMap{};
        if (flags & SELFLAG_REMOVESELECTION) {
            next.RemoveRange(range);
        } else {
            next.AddRange(range);
        }
        // Only TAKESELECTION moves the anchor, making the focus target the start of later
        // extensions.
        if (flags & SELFLAG_TAKESELECTION) grid.SetSelectionAnchor(focus_target);
        grid.ReplaceSelection(std::move(next));
        grid.SendCellNotification(notify::kSelectionChanged, focus_target.row, focus_target.column);
    }
    return S_OK;
}

}  // namespace zandor::grid::win
