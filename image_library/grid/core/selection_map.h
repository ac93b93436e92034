// The set of selected cells, keyed by cell. The grid keeps two: the selection
// in force and the one kept while a control-click starts a new selection.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "image_library/grid/core/grid_types.h"

namespace zandor::grid {

class SelectionMap {
public:
    bool Contains(CellId cell) const { return cells_.count(Key(cell)) != 0; }
    void Add(CellId cell) { cells_.insert(Key(cell)); }
    void Remove(CellId cell) { cells_.erase(Key(cell)); }
    void Clear() { cells_.clear(); }
    bool Empty() const { return cells_.empty(); }
    std::size_t Count() const { return cells_.size(); }
    // Smallest range holding every selected cell (invalid when empty).
    CellRange Bounds() const;
    // Drops the cells at or beyond the given row or column.
    void DropFrom(std::int32_t row_count, std::int32_t column_count);

    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::uint64_t key : cells_) visit(FromKey(key));
    }

private:
    static std::uint64_t Key(CellId cell) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.row)) << 32) |
               static_cast<std::uint32_t>(cell.column);
    }
    static CellId FromKey(std::uint64_t key) {
        return {static_cast<std::int32_t>(key >> 32), static_cast<std::int32_t>(key & 0xFFFFFFFFu)};
    }
    std::unordered_set<std::uint64_t> cells_;
};

}  // namespace zandor::grid
