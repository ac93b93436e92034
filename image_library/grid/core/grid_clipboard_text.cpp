/*
 * Converts between blocks of grid cells and tab-separated clipboard text. BuildClipboardText reads
 * a block's visible cells through callbacks. ParseClipboardText splits a memory block, up to its
 * first zero byte, into lines of trimmed fields within the given limits. PlacePastedText lays
 * those lines onto visible cells from a start cell and reports the block the fields reached.
 */
#include "image_library/grid/core/grid_clipboard_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zandor::grid {

std::string BuildClipboardText(const CellRange& block, const ClipboardSource& source) {
    std::string text;
    if (!block.IsValid()) return text;
    bool first_row = true;
    for (int row = block.min_row; row <= block.max_row; ++row) {
        if (!source.row_visible(row)) continue;
        // Separators go only between emitted rows, so hidden rows add nothing and the text has no
        // trailing "\r\n".
        if (!first_row) text += "\r\n";
        first_row = false;
        bool first_column = true;
        for (int column = block.min_column; column <= block.max_column; ++column) {
            if (!source.column_visible(column)) continue;
            if (!first_column) text += '\t';
            first_column = false;
            // An unselected cell still keeps its tab, so the columns stay aligned.
            if (const char* cell = source.selected_text(row, column)) text += cell;
        }
    }
    return text;
}

namespace {

// Matches only these six ASCII bytes, whatever the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(std::string_view field) {
    std::size_t begin = 0, end = field.size();
    while (begin < end && IsSpace(field[begin])) ++begin;
    while (end > begin && IsSpace(field[end - 1])) --end;
    return std::string(field.substr(begin, end - begin));
}

}  // namespace

ClipboardLines ParseClipboardText(const char* data, std::size_t size) {
    return ParseClipboardText(data, size, ClipboardLimits{});
}

ClipboardLines ParseClipboardText(const char* data, std::size_t size, const ClipboardLimits& limits) {
    ClipboardLines lines;
    if (!data) return lines;
    // When size is 0, memchr is skipped and the view is empty.
    const void* zero = size ? std::memchr(data, 0, size) : nullptr;
    const std::string_view text(data, zero ? static_cast<const char*>(zero) - data : size);
    std::size_t line_start = 0;
    while (lines.size() < limits.lines) {
        const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
        const bool last = line_end == text.size();
        // An empty piece after the final line break is where the text stops, not a row of its own.
        if (last && line_start == text.size() && !lines.empty()) break;
        const std::string_view line = text.substr(line_start, line_end - line_start);
        std::vector<std::string> fields;
        std::size_t field_start = 0;
        while (fields.size() < limits.fields) {
            // A comma splits a field as a tab does; no quoting is recognised. "a\t" gives "a" and
            // "".
            const std::size_t cut = line.find_first_of("\t,", field_start);
            fields.push_back(Trimmed(line.substr(field_start, cut == std::string_view::npos ? line.npos : cut - field_start)));
            if (cut == std::string_view::npos) break;
            field_start = cut + 1;
        }
        lines.push_back(std::move(fields));
        if (last) break;
        line_start = line_end + 1;
    }
    return lines;
}

CellRange PlacePastedText(const ClipboardLines& lines, CellId at, const PasteTarget& target,
                          const std::function<void(int row, int column, const std::string& text)>& write) {
    CellRange reached;
    // A negative start writes nothing and returns an invalid range.
    if (at.row < 0 || at.column < 0) return reached;
    auto next_visible_row = [&](int row) {
        while (row < target.rows && !target.row_visible(row)) ++row;
        return row;
    };
    auto next_visible_column = [&](int column) {
        while (column < target.columns && !target.column_visible(column)) ++column;
        return column;
    };
    int row = next_visible_row(at.row);
    for (const auto& fields : lines) {
        if (row >= target.rows) break;
        int column = next_visible_column(at.column);
        for (const std::string& field : fields) {
            if (column >= target.columns) break;
            // A read-only cell still consumes its field and counts toward the reached block.
            if (target.cell_writable(row, column)) write(row, column, field);
            // Rows and columns only move forward, so the first cell placed is the block's minimum.
            // Example: at (2,1), two lines of three fields with all cells visible give
            // (2,1)–(3,3).
            if (!reached.IsValid()) reached = {row, column, row, column};
            reached.max_row = std::max(reached.max_row, row);
            reached.max_column = std::max(reached.max_column, column);
            column = next_visible_column(column + 1);
        }
        row = next_visible_row(row + 1);
    }
    return reached;
}

}  // namespace zandor::grid
