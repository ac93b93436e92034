#include "image_library/grid/core/grid_selection.h"

#include <algorithm>

namespace zandor::grid {

void BlockSelection::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    bounds_ = CellRange{};
}

bool BlockSelection::Contains(int row, int column) const {
    if (!RangeContains(bounds_, row, column)) return false;
    for (const CellRange& b : blocks_)
        if (RangeContains(b, row, column)) return true;
    return false;
}

void BlockSelection::Subtract(const CellRange& block, const CellRange& hole, std::vector<CellRange>& out) {
    if (!RangesIntersect(block, hole)) {
        out.push_back(block);
        return;
    }
    // Full-width bands above and below the hole, then the parts left and right of it.
    if (block.min_row < hole.min_row)
        out.push_back({block.min_row, block.min_column, hole.min_row - 1, block.max_column});
    if (block.max_row > hole.max_row)
        out.push_back({hole.max_row + 1, block.min_column, block.max_row, block.max_column});
    const int top = std::max(block.min_row, hole.min_row);
    const int bottom = std::min(block.max_row, hole.max_row);
    if (block.min_column < hole.min_column)
        out.push_back({top, block.min_column, bottom, hole.min_column - 1});
    if (block.max_column > hole.max_column)
        out.push_back({top, hole.max_column + 1, bottom, block.max_column});
}

void BlockSelection::RemoveRange(const CellRange& block) {
    if (!block.IsValid() || !RangesIntersect(bounds_, block)) return;
    std::vector<CellRange> kept;
    kept.reserve(blocks_.size() + 4);
    for (const CellRange& b : blocks_) Subtract(b, block, kept);
    blocks_.swap(kept);
    RecomputeBounds();
}

void BlockSelection::AddRange(const CellRange& block) {
    if (!block.IsValid()) return;
    // The new block stays whole; what it covers of the older blocks is cut from them.
    RemoveRange(block);
    blocks_.push_back(block);
    RecomputeBounds();
}

void BlockSelection::Toggle(int row, int column) {
    if (Contains(row, column))
        Remove(row, column);
    else
        Add(row, column);
}

void BlockSelection::AddAll(const BlockSelection& other) {
    if (&other == this) return;
    for (const CellRange& b : other.blocks_) AddRange(b);
}

void BlockSelection::ClipTo(int rows, int columns) {
    std::vector<CellRange> kept;
    for (CellRange b : blocks_) {
        b.max_row = std::min(b.max_row, rows - 1);
        b.max_column = std::min(b.max_column, columns - 1);
        if (b.IsValid()) kept.push_back(b);
    }
    blocks_.swap(kept);
    RecomputeBounds();
}

std::uint64_t BlockSelection::CellCount() const {
    std::uint64_t n = 0;
    for (const CellRange& b : blocks_) n += RangeCellCount(b);
    return n;
}

void BlockSelection::RecomputeBounds() {
    if (blocks_.empty()) {
        bounds_ = CellRange{};
        return;
    }
    bounds_ = blocks_.front();
    for (const CellRange& b : blocks_) {
        bounds_.min_row = std::min(bounds_.min_row, b.min_row);
        bounds_.min_column = std::min(bounds_.min_column, b.min_column);
        bounds_.max_row = std::max(bounds_.max_row, b.max_row);
        bounds_.max_column = std::max(bounds_.max_column, b.max_column);
    }
}

}  // namespace zandor::grid
