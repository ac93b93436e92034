// The set of selected cells, kept as blocks instead of one entry per cell:
// selecting all of a grid of a million rows costs one block, and the usual
// shapes (a dragged range, control-clicked cells or rows) stay few blocks.
//
// The blocks are bands of consecutive rows that share one set of column
// intervals; bands are ordered by their first row and the intervals of a band
// by their first column, so finding, adding and removing a cell costs
// O(log n) in the number of blocks whatever shape the selection has (a
// checkerboard of 50,000 cells clicked one by one included). Neighbouring
// bands with equal columns are merged again after each change, so a
// rectangle clicked cell by cell ends as one block.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "image_library/grid/core/grid_ranges.h"

namespace zandor::grid {

class BlockSelection {
public:
    bool Empty() const { return bands_.empty(); }
    void Clear();
    bool Contains(int row, int column) const;

    // Adds every cell of the block (cells already selected stay selected once).
    void AddRange(const CellRange& block);
    void Add(int row, int column) { AddRange(CellRange{row, column, row, column}); }
    void Add(CellId cell) { Add(cell.row, cell.column); }
    bool Contains(CellId cell) const { return Contains(cell.row, cell.column); }
    void Remove(CellId cell) { Remove(cell.row, cell.column); }
    void RemoveRange(const CellRange& block);
    void Remove(int row, int column) { RemoveRange(CellRange{row, column, row, column}); }
    // Selects the cell when it is not selected, and the other way round.
    void Toggle(int row, int column);
    void AddAll(const BlockSelection& other);
    // Drops the cells at or beyond the given row and column counts (the grid shrank).
    void ClipTo(int rows, int columns);
    void DropFrom(int rows, int columns) { ClipTo(rows, columns); }

    // The smallest block holding every selected cell; invalid when nothing is selected.
    CellRange Bounds() const;
    std::uint64_t CellCount() const { return cell_count_; }
    std::uint64_t Count() const { return CellCount(); }
    // Every selected cell, row by row: as long as the selection is large.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& [first_row, band] : bands_)
            for (int r = first_row; r <= band.last_row; ++r)
                for (const auto& [first_column, last_column] : band.columns)
                    for (int c = first_column; c <= last_column; ++c) visit(CellId{r, c});
    }
    // The disjoint blocks (one per band and column interval), built on request.
    std::vector<CellRange> Blocks() const;
    std::size_t BlockCount() const { return block_count_; }

private:
    // Column intervals, first column -> last column; disjoint and not touching.
    using Columns = std::map<int, int>;
    struct Band {
        int last_row = -1;
        Columns columns;
        std::uint64_t width = 0;  // cells in one row of the band
    };
    using Bands = std::map<int, Band>;  // keyed by the band's first row

    // Makes `row` the first row of a band when some band covers it.
    void SplitAt(int row);
    // Takes a band's share out of the counters (before it changes) and back in.
    void Forget(const Band& band, int first_row);
    void Remember(const Band& band, int first_row);
    // Changes a band's columns, keeping the counters; the bounds' sets are
    // touched only when the band's first or last column moved.
    template <typename Change>
    void Update(Band& band, int first_row, Change change) {
        const std::uint64_t rows = std::uint64_t(band.last_row - first_row + 1);
        const std::uint64_t width = band.width;
        const std::size_t blocks = band.columns.size();
        const bool had = !band.columns.empty();
        const int first = had ? band.columns.begin()->first : 0, last = had ? band.columns.rbegin()->second : 0;
        change();
        cell_count_ = cell_count_ - width * rows + band.width * rows;
        block_count_ = block_count_ - blocks + band.columns.size();
        const bool has = !band.columns.empty();
        const int new_first = has ? band.columns.begin()->first : 0, new_last = has ? band.columns.rbegin()->second : 0;
        if (had == has && first == new_first && last == new_last) return;
        if (had) {
            first_columns_.erase(first_columns_.find(first));
            last_columns_.erase(last_columns_.find(last));
        }
        if (has) {
            first_columns_.insert(new_first);
            last_columns_.insert(new_last);
        }
    }
    static void AddColumns(Band& band, int first, int last);
    static void RemoveColumns(Band& band, int first, int last);
    // Merges the bands of [first_row, last_row] with equal neighbours and drops empty ones.
    void Coalesce(int first_row, int last_row);

    Bands bands_;
    std::multiset<int> first_columns_, last_columns_;  // of every band, for the bounds
    std::uint64_t cell_count_ = 0;
    std::size_t block_count_ = 0;
};

}  // namespace zandor::grid
