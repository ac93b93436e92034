/*
 * Tests StableRowOrder, which returns the row indices first..last ordered by a three-way
 * comparison, along with CompareCellTexts and ApplyRowOrder. The checks cover stability in both
 * directions, empty and invalid ranges, comparisons that contradict themselves, 200000 equal keys,
 * the byte order of texts and moving items by a computed order.
 */
#include "image_library/grid/core/grid_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace zandor::grid;

namespace {

// Keys of rows 0..n-1; the sort sees only the given range.
std::vector<int> Sorted(const std::vector<std::string>& keys, int first, int last, bool ascending) {
    // The comparison indexes `keys` by row number, so row 0 "head" lies outside the range 1..6 and
    // never appears in the result.
    return StableRowOrder(first, last, [&](int a, int b) { return CompareCellTexts(keys[a].c_str(), keys[b].c_str()); },
                          ascending);
}

}  // namespace

TEST(GridSort, OrdersTheRangeAndKeepsEqualRowsInTheirOrder) {
    //                             0       1    2    3    4    5    6
    const std::vector<std::string> keys{"head", "b", "a", "b", "c", "a", "b"};
    // Each case is a range, a direction and the expected row indices; a first row past the last
    // ({5, 4}) and a negative first row ({-1, 3}) both give an empty order.
    struct Case {
        int first, last;
        bool ascending;
        std::vector<int> order;
    } cases[] = {
        {1, 6, true, {2, 5, 1, 3, 6, 4}},
        {1, 6, false, {4, 1, 3, 6, 2, 5}},  // descending: equal keys still in their first order
        {2, 3, true, {2, 3}},
        {4, 4, true, {4}},
        {5, 4, true, {}},
        {-1, 3, true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Sorted(keys, c.first, c.last, c.ascending), c.order) << c.first << ".." << c.last;
}

TEST(GridSort, InconsistentComparisonsStillGiveEveryRowOnce) {
    std::mt19937 random(3);
    // Comparisons that always say less, always say greater, answer at random, or follow a rule
    // that is not antisymmetric; the order may be anything, but it must hold rows 10..1009.
    const RowComparison comparisons[] = {
        [](int, int) { return -1; },
        [](int, int) { return 1; },
        [&](int, int) { return int(random() % 3) - 1; },
        [](int a, int b) { return (a * 7 + b) % 5 - 2; },
    };
    for (const RowComparison& compare : comparisons) {
        for (bool ascending : {true, false}) {
            std::vector<int> order = StableRowOrder(10, 1009, compare, ascending);
            ASSERT_EQ(order.size(), 1000u);
            // Sorting the result and matching it to 10..1009 shows that each row appears exactly
            // once.
            std::sort(order.begin(), order.end());
            for (int i = 0; i < 1000; ++i) ASSERT_EQ(order[i], 10 + i);
        }
    }
}

TEST(GridSort, ManyEqualKeysNeedNoDeepRecursion) {
    // A quicksort with a middle pivot degrades on such input; the merge sort does not recurse at all.
    const std::vector<int> order = StableRowOrder(0, 199'999, [](int, int) { return 0; }, true);
    // With every key equal, stability requires the rows to stay in their original order.
    for (int i = 0; i < 200'000; ++i) ASSERT_EQ(order[i], i);
}

TEST(GridSort, TextComparisonIsBytewiseUnsignedAndAbsentCellsAreEqual) {
    EXPECT_LT(CompareCellTexts("a", "b"), 0);
    EXPECT_LT(CompareCellTexts("B", "a"), 0);  // byte order, not alphabetical
    EXPECT_LT(CompareCellTexts("ab", "abc"), 0);
    EXPECT_GT(CompareCellTexts("\xE9", "z"), 0);  // accented letters sort after ASCII, not before it
    EXPECT_EQ(CompareCellTexts("same", "same"), 0);
    // An absent text on either side compares equal to anything.
    EXPECT_EQ(CompareCellTexts(nullptr, "x"), 0);
    EXPECT_EQ(CompareCellTexts("x", nullptr), 0);
}

TEST(GridSort, ApplyingAnOrderMovesWholeItems) {
    std::vector<std::string> rows{"fixed", "c", "a", "b"};
    // The order for rows 1..3 is {2, 3, 1} ("a", "b", "c"); ApplyRowOrder writes those items from
    // position 1 on, and "fixed" at 0 stays.
    ApplyRowOrder(rows, 1, StableRowOrder(1, 3, [&](int a, int b) { return CompareCellTexts(rows[a].c_str(), rows[b].c_str()); }, true));
    EXPECT_EQ(rows, (std::vector<std::string>{"fixed", "a", "b", "c"}));
}
