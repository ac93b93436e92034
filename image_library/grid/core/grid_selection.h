// The set of selected cells, kept as disjoint blocks instead of one entry per
// cell: selecting all of a grid of a million rows costs one block, and the
// usual shapes (a dragged range, a few control-clicked cells or rows) stay a
// handful of blocks. Lookups scan the blocks; the scan is short for what a
// user can build by hand, and the bounding box answers most misses at once.
#pragma once

#include <cstdint>
#include <vector>

#include "image_library/grid/core/grid_ranges.h"

namespace zandor::grid {

class BlockSelection {
public:
    bool Empty() const { return blocks_.empty(); }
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
    CellRange Bounds() const { return bounds_; }
    std::uint64_t CellCount() const;
    std::uint64_t Count() const { return CellCount(); }
    // Every selected cell, block by block: as long as the selection is large.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const CellRange& b : blocks_)
            for (int r = b.min_row; r <= b.max_row; ++r)
                for (int c = b.min_column; c <= b.max_column; ++c) visit(CellId{r, c});
    }
    const std::vector<CellRange>& Blocks() const { return blocks_; }

private:
    void RecomputeBounds();
    // Appends the parts of `block` outside `hole` to `out`.
    static void Subtract(const CellRange& block, const CellRange& hole, std::vector<CellRange>& out);

    std::vector<CellRange> blocks_;  // pairwise disjoint
    CellRange bounds_;
};

}  // namespace zandor::grid
