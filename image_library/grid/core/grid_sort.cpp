/*
 * Gives a stable sorted order of row numbers and two byte-wise comparisons of cell texts. The sort
 * is a bottom-up merge sort that merges runs from `order` into `scratch`, then swaps the two
 * buffers.
 */
#include "image_library/grid/core/grid_sort.h"

#include <algorithm>
#include <numeric>

namespace zandor::grid {

// Returns nothing for a negative first or last < first. Each pass merges neighbouring runs of
// `width` rows, so 5 rows take passes of width 1, 2 and 4.
std::vector<int> StableRowOrder(int first, int last, const RowComparison& compare, bool ascending) {
    if (first < 0 || last < first) return {};
    const std::size_t n = static_cast<std::size_t>(last - first) + 1;
    std::vector<int> order(n), scratch(n);
    std::iota(order.begin(), order.end(), first);
    // Takes the right-hand row only when it sorts strictly before the left-hand one.
    auto right_first = [&](int left, int right) {
        return ascending ? compare(right, left) < 0 : compare(left, right) < 0;
    };
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi) scratch[out++] = right_first(order[i], order[j]) ? order[j++] : order[i++];
            while (i < mid) scratch[out++] = order[i++];
            while (j < hi) scratch[out++] = order[j++];
        }
        order.swap(scratch);
    }
    return order;
}

// Returns the difference of the first unequal unsigned bytes. A text that is a prefix of the other
// meets its terminator first and so sorts first.
int CompareCellTexts(const char* a, const char* b) {
    if (!a || !b) return 0;
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) ++x, ++y;
    return int(*x) - int(*y);
}

}  // namespace zandor::grid

namespace zandor::grid {

// Zero bytes count as ordinary bytes here. When one text is a prefix of the other, the shorter
// sorts first, with a result of -1.
int CompareCellTexts(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i]));
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace zandor::grid
