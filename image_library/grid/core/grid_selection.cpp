/*
 * Keeps BlockSelection's bands_ map from each band's first row to its last row and column
 * intervals. The counters cell_count_ and block_count_, and the multisets first_columns_ and
 * last_columns_, stay in step with the bands: a band's share is taken out before it changes and
 * put back after, through Forget/Remember or Update. AddRange and RemoveRange first SplitAt the
 * block's top and just below its bottom, so each band lies wholly inside or outside the block's
 * rows. They then change each band's columns, and Coalesce rejoins equal neighbours and drops
 * emptied bands.
 */
#include "image_library/grid/core/grid_selection.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace zandor::grid {

void BlockSelection::Clear() {
    bands_.clear();
    first_columns_.clear();
    last_columns_.clear();
    cell_count_ = 0;
    block_count_ = 0;
}

// upper_bound then one step back gives the last band starting at or before `row`. With bands at 0
// and 10, row 7 finds band 0, which holds it only if its last_row reaches 7. The column intervals
// are searched the same way.
bool BlockSelection::Contains(int row, int column) const {
    auto band = bands_.upper_bound(row);
    if (band == bands_.begin()) return false;
    --band;
    if (row > band->second.last_row) return false;
    const Columns& columns = band->second.columns;
    auto interval = columns.upper_bound(column);
    if (interval == columns.begin()) return false;
    return column <= std::prev(interval)->second;
}

// Bands are ordered and disjoint, so the rows come from the first and last band. The columns are
// the smallest first column and largest last column over all bands.
CellRange BlockSelection::Bounds() const {
    if (bands_.empty()) return CellRange{};
    return {bands_.begin()->first, *first_columns_.begin(), bands_.rbegin()->second.last_row,
            *last_columns_.rbegin()};
}

std::vector<CellRange> BlockSelection::Blocks() const {
    std::vector<CellRange> blocks;
    blocks.reserve(block_count_);
    for (const auto& [first_row, band] : bands_)
        for (const auto& [first_column, last_column] : band.columns)
            blocks.push_back({first_row, first_column, band.last_row, last_column});
    return blocks;
}

// Several bands may share a first or last column, so one found copy is erased, not every equal
// key. A band with no columns has no entry in the sets.
void BlockSelection::Forget(const Band& band, int first_row) {
    cell_count_ -= band.width * std::uint64_t(band.last_row - first_row + 1);
    block_count_ -= band.columns.size();
    if (band.columns.empty()) return;
    first_columns_.erase(first_columns_.find(band.columns.begin()->first));
    last_columns_.erase(last_columns_.find(band.columns.rbegin()->second));
}

void BlockSelection::Remember(const Band& band, int first_row) {
    cell_count_ += band.width * std::uint64_t(band.last_row - first_row + 1);
    block_count_ += band.columns.size();
    if (band.columns.empty()) return;
    first_columns_.insert(band.columns.begin()->first);
    last_columns_.insert(band.columns.rbegin()->second);
}

// Band 3..9 split at 6 becomes 3..5 and 6..9, both with the old columns. Forgetting the old band
// and remembering both halves leaves the cell count unchanged.
void BlockSelection::SplitAt(int row) {
    auto it = bands_.upper_bound(row);
    if (it == bands_.begin()) return;
    --it;
    if (it->first == row || row > it->second.last_row) return;
    Band& lower = it->second;
    Band upper{lower.last_row, lower.columns, lower.width};
    Forget(lower, it->first);
    lower.last_row = row - 1;
    Remember(lower, it->first);
    Remember(upper, row);
    bands_.emplace(row, std::move(upper));
}

// The comparisons use 64 bits, so `+ 1` at INT_MAX does not overflow. Example: {1..3, 7..9} plus
// 4..6 starts at 1..3, since 3 + 1 >= 4. The loop absorbs 1..3 and also 7..9, since 7 <= 6 + 1,
// leaving 1..9, and the width goes from 6 to 9.
void BlockSelection::AddColumns(Band& band, int first, int last) {
    Columns& columns = band.columns;
    auto it = columns.upper_bound(first);
    // An interval that reaches up to (or just before) `first` joins the new one.
    if (it != columns.begin() && std::int64_t(std::prev(it)->second) + 1 >= first) --it;
    int merged_first = first, merged_last = last;
    while (it != columns.end() && std::int64_t(it->first) <= std::int64_t(last) + 1) {
        merged_first = std::min(merged_first, it->first);
        merged_last = std::max(merged_last, it->second);
        band.width -= std::uint64_t(it->second - it->first + 1);
        it = columns.erase(it);
    }
    columns.emplace(merged_first, merged_last);
    band.width += std::uint64_t(merged_last - merged_first + 1);
}

// Intervals that only touch the removed span are left alone. Example: {1..9} minus 4..6 erases
// 1..9 and inserts 1..3 and 7..9, and the width drops from 9 to 6.
void BlockSelection::RemoveColumns(Band& band, int first, int last) {
    Columns& columns = band.columns;
    auto it = columns.upper_bound(first);
    if (it != columns.begin() && std::prev(it)->second >= first) --it;
    while (it != columns.end() && it->first <= last) {
        const int a = it->first, b = it->second;
        band.width -= std::uint64_t(b - a + 1);
        it = columns.erase(it);
        // What the hole leaves on either side stays; both lie before `it`.
        if (a < first) {
            columns.emplace(a, first - 1);
            band.width += std::uint64_t(first - a);
        }
        if (b > last) {
            columns.emplace(last + 1, b);
            band.width += std::uint64_t(b - last);
        }
    }
}

// The first pass drops bands left without columns. The second starts one band above first_row and
// runs to last_row + 1, so the changed bands can merge with the neighbours on both sides. After a
// merge `it` stays put to try the new next band. Bands 0..2 and 3..5 with equal columns become
// 0..5. Comparing widths first skips most unequal column maps cheaply.
void BlockSelection::Coalesce(int first_row, int last_row) {
    for (auto it = bands_.lower_bound(first_row); it != bands_.end() && it->first <= last_row;) {
        if (it->second.columns.empty()) {
            Forget(it->second, it->first);
            it = bands_.erase(it);
        } else {
            ++it;
        }
    }
    auto it = bands_.lower_bound(first_row);
    if (it != bands_.begin()) --it;
    while (it != bands_.end() && std::int64_t(it->first) <= std::int64_t(last_row) + 1) {
        auto next = std::next(it);
        if (next == bands_.end()) break;
        Band& band = it->second;
        if (std::int64_t(band.last_row) + 1 == next->first && band.width == next->second.width &&
            band.columns == next->second.columns) {
            Forget(next->second, next->first);
            Forget(band, it->first);
            band.last_row = next->second.last_row;
            bands_.erase(next);
            Remember(band, it->first);
        } else {
            it = next;
        }
    }
}

void BlockSelection::AddRange(const CellRange& block) {
    if (!block.IsValid()) return;
    SplitAt(block.min_row);
    // Splitting at max_row + 1 is skipped when that row would overflow int.
    if (block.max_row < INT_MAX) SplitAt(block.max_row + 1);
    // `row` is 64-bit, so last_row + 1 at INT_MAX still ends the loop.
    std::int64_t row = block.min_row;
    auto it = bands_.lower_bound(block.min_row);
    // Example: band 2..4 with columns 0..0, plus rows 3..6 and column 5. The split gives bands
    // 2..2 and 3..4, and band 3..4 gains column 5. The uncovered rows 5..6 become a new band
    // holding only column 5.
    while (row <= block.max_row) {
        if (it == bands_.end() || it->first > row) {
            // Rows no band covers yet get a band of their own.
            const int gap_last = it == bands_.end() ? block.max_row : std::min(block.max_row, it->first - 1);
            Band band{gap_last, Columns{{block.min_column, block.max_column}},
                      std::uint64_t(block.max_column - block.min_column + 1)};
            Remember(band, static_cast<int>(row));
            bands_.emplace_hint(it, static_cast<int>(row), std::move(band));
            row = std::int64_t(gap_last) + 1;
            continue;
        }
        Band& band = it->second;
        Update(band, it->first, [&] { AddColumns(band, block.min_column, block.max_column); });
        row = std::int64_t(band.last_row) + 1;
        ++it;
    }
    // Coalesce merges the split pieces back where their columns ended equal.
    Coalesce(block.min_row, block.max_row);
}

void BlockSelection::RemoveRange(const CellRange& block) {
    if (!block.IsValid() || bands_.empty()) return;
    SplitAt(block.min_row);
    if (block.max_row < INT_MAX) SplitAt(block.max_row + 1);
    for (auto it = bands_.lower_bound(block.min_row); it != bands_.end() && it->first <= block.max_row; ++it) {
        Band& band = it->second;
        Update(band, it->first, [&] { RemoveColumns(band, block.min_column, block.max_column); });
    }
    // Bands whose columns were all removed are erased here.
    Coalesce(block.min_row, block.max_row);
}

void BlockSelection::Toggle(int row, int column) {
    if (Contains(row, column))
        Remove(row, column);
    else
        Add(row, column);
}

void BlockSelection::AddAll(const BlockSelection& other) {
    // Adding a selection to itself would change nothing. Blocks() is a snapshot, so AddRange does
    // not disturb the loop.
    if (&other == this) return;
    for (const CellRange& block : other.Blocks()) AddRange(block);
}

// Each band's share is forgotten first. The band is then erased, or its rows are capped at rows -
// 1 and its columns from `columns` on are removed, after which it is remembered again. Bands this
// empties of columns are dropped by the Coalesce over every row.
void BlockSelection::ClipTo(int rows, int columns) {
    for (auto it = bands_.begin(); it != bands_.end();) {
        Forget(it->second, it->first);
        if (it->first >= rows || columns <= 0) {
            it = bands_.erase(it);
            continue;
        }
        it->second.last_row = std::min(it->second.last_row, rows - 1);
        RemoveColumns(it->second, columns, INT_MAX);
        Remember(it->second, it->first);
        ++it;
    }
    Coalesce(INT_MIN, INT_MAX - 1);
}

}  // namespace zandor::grid
