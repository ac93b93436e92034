// Row order for sorting the grid by one column. The sort is a bottom-up merge
// sort over row numbers: no recursion, every read inside the rows given, and
// rows that compare equal keep their order. An owner's comparison that is not
// a consistent order (a < b and b < a, or a random answer) gives some order of
// the same rows, never a crash or a lost row.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace zandor::grid {

// Negative when row a sorts before row b, zero when equal, positive after.
using RowComparison = std::function<int(int row_a, int row_b)>;

// Rows first..last (inclusive) in sorted order; descending reverses the
// comparison, not the result, so equal rows still keep their order.
std::vector<int> StableRowOrder(int first, int last, const RowComparison& compare, bool ascending);

// The default comparison of two cell texts: byte by byte as unsigned
// characters; an absent text compares equal to anything.
int CompareCellTexts(const char* a, const char* b);
int CompareCellTexts(std::string_view a, std::string_view b);

// Rearranges items[first + i] to the item that was at order[i] (order holds the
// indices first..first+order.size()-1, each once).
template <typename T>
void ApplyRowOrder(std::vector<T>& items, int first, const std::vector<int>& order) {
    std::vector<T> moved;
    moved.reserve(order.size());
    for (int from : order) moved.push_back(std::move(items[static_cast<std::size_t>(from)]));
    for (std::size_t i = 0; i < moved.size(); ++i) items[static_cast<std::size_t>(first) + i] = std::move(moved[i]);
}

}  // namespace zandor::grid
