// The grid's clipboard text: cells as tab-separated fields, rows as lines
// ending in "\r\n". Building reads selected cells of a block; parsing takes a
// clipboard or drop memory block (its size is all that bounds it: the text
// need not end in a zero byte) and splits it the way spreadsheets write it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_ranges.h"

namespace zandor::grid {

struct ClipboardSource {
    std::function<bool(int row)> row_visible;
    std::function<bool(int column)> column_visible;
    // The cell's text when the cell is selected, null when it is not (an empty field).
    std::function<const char*(int row, int column)> selected_text;
};

// Text of the visible rows and columns of the block, without the terminating
// zero byte that the clipboard copy adds. Empty for an invalid block.
std::string BuildClipboardText(const CellRange& block, const ClipboardSource& source);

using ClipboardLines = std::vector<std::vector<std::string>>;

// Lines split at "\n", fields split at each "\t" or ",", every field trimmed of
// white space at both ends (which also drops the "\r" of "\r\n"). Reading stops
// at the first zero byte or at the end of the block. One empty last line after
// a final line break is no line at all: copied spreadsheet rows end that way.
ClipboardLines ParseClipboardText(const char* data, std::size_t size);

// How much of a text a paste can use: the lines and fields the grid has room
// for from the target cell. The rest of a huge text is passed over without
// being copied, so memory follows the grid, not the text.
struct ClipboardLimits {
    std::size_t lines = static_cast<std::size_t>(-1);
    std::size_t fields = static_cast<std::size_t>(-1);
};
ClipboardLines ParseClipboardText(const char* data, std::size_t size, const ClipboardLimits& limits);

struct PasteTarget {
    int rows = 0;
    int columns = 0;
    std::function<bool(int row)> row_visible;
    std::function<bool(int column)> column_visible;
    // False for read-only cells: their field is skipped, the next field still
    // goes to the next column.
    std::function<bool(int row, int column)> cell_writable;
};

// Walks the fields onto consecutive visible rows and columns from `at`; fields
// beyond the grid are dropped, no row or column is added. Calls `write` for each
// cell that takes a field and returns the block of rows and columns the fields
// reached (invalid when none did).
CellRange PlacePastedText(const ClipboardLines& lines, CellId at, const PasteTarget& target,
                          const std::function<void(int row, int column, const std::string& text)>& write);

}  // namespace zandor::grid
