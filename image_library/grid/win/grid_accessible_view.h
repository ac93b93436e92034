// What a screen reader learns of the grid: a table whose children are the
// rows, whose children are the cells. These functions answer for one element
// (the table, a row or a cell) from the grid's own data, geometry and focus;
// the accessible objects (grid_accessible_element.*) only wrap them in COM.
//
// A virtual grid stores nothing: the cells a reader asks about are filled by
// the owner, each read bracketed by cache hints for exactly the cells read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {
class CGridCtrl;
}

namespace zandor::grid::win {

enum class AccessibleKind { kTable, kRow, kCell };

struct AccessibleElement {
    AccessibleKind kind = AccessibleKind::kTable;
    std::int32_t row = -1;
    std::int32_t column = -1;
    static AccessibleElement Table() { return {}; }
    static AccessibleElement Row(std::int32_t row) { return {AccessibleKind::kRow, row, -1}; }
    static AccessibleElement Cell(std::int32_t row, std::int32_t column) { return {AccessibleKind::kCell, row, column}; }
    static AccessibleElement Cell(CellId cell) { return Cell(cell.row, cell.column); }
};

// The grid as seen through one window.
struct AccessibleGrid {
    CGridCtrl& grid;
    HWND window;
};

// The element still exists (its row and column are inside the grid).
bool ElementExists(const AccessibleGrid& view, const AccessibleElement& element);
std::int32_t ChildCount(const AccessibleGrid& view, const AccessibleElement& element);
// Child ids: the table's rows are 1 .. rows and, past them, every cell has an
// id of its own (so that events can name a cell); a row's cells are 1 .. columns.
bool ChildById(const AccessibleGrid& view, const AccessibleElement& parent, LONG child_id, AccessibleElement& child);
// The table's child id for a cell, as events carry it; CHILDID_SELF when the
// grid is too large for every cell to have one.
LONG CellEventChildId(const AccessibleGrid& view, CellId cell);

std::string ElementName(const AccessibleGrid& view, const AccessibleElement& element);
// A cell's column headings (the texts of the fixed rows above it).
std::string ElementDescription(const AccessibleGrid& view, const AccessibleElement& element);
LONG ElementRole(const AccessibleGrid& view, const AccessibleElement& element);
LONG ElementState(const AccessibleGrid& view, const AccessibleElement& element);
// In screen coordinates; cells scrolled out of view keep the place they would have.
RECT ElementScreenRect(const AccessibleGrid& view, const AccessibleElement& element);

// Spatial and logical navigation over visible rows and columns; false when there is nothing there.
bool NavigateFrom(const AccessibleGrid& view, const AccessibleElement& from, LONG direction, AccessibleElement& to);
// The child of `element` under a screen point: true with `to` = the child, or
// with `to` = `element` when the point is on the element but on no child.
bool HitTest(const AccessibleGrid& view, const AccessibleElement& element, POINT screen, AccessibleElement& to);
// Whether keyboard focus is in the grid window (or its open editor).
bool GridHasKeyboardFocus(const AccessibleGrid& view);
// The selected cells of the element (table: all, row: its own), at most `limit`.
std::vector<CellId> SelectedCells(const AccessibleGrid& view, const AccessibleElement& element, std::size_t limit);
// accSelect on a row or cell; an HRESULT.
HRESULT SelectElement(const AccessibleGrid& view, const AccessibleElement& element, LONG flags);

}  // namespace zandor::grid::win
