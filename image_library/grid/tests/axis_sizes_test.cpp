// The prefix sums against plain sums over random sizes, hidden entries included.
#include "image_library/grid/core/axis_sizes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zandor::grid {
namespace {

// Sums sizes with plain loops, quadratic but easy to trust, as the oracle for AxisSizes.
struct Reference {
    std::vector<std::int32_t> sizes;
    std::int64_t Start(std::int32_t index) const {
        std::int64_t sum = 0;
        // An index past the end clamps to the total, so Start(count) is the sum of all sizes.
        for (std::int32_t i = 0; i < index && i < static_cast<std::int32_t>(sizes.size()); ++i) sum += sizes[i];
        return sum;
    }
    // Returns the count when no entry starts at or after the target.
    std::int32_t FirstStartingAtOrAfter(std::int64_t target) const {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(sizes.size()); ++i)
            if (Start(i) >= target) return i;
        return static_cast<std::int32_t>(sizes.size());
    }
    std::int32_t IndexAt(std::int64_t position) const {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(sizes.size()); ++i)
            if (position >= Start(i) && position < Start(i + 1)) return i;
        return static_cast<std::int32_t>(sizes.size());
    }
};

TEST(AxisSizes, AgreesWithPlainSumsThroughSetsAndResizes) {
    std::mt19937 random(7);
    AxisSizes sizes;
    Reference reference;
    for (int round = 0; round < 60; ++round) {
        const int action = static_cast<int>(random() % 4);
        if (action == 0) {
            const std::int32_t count = static_cast<std::int32_t>(random() % 70);
            // A third of resizes use size 0, so whole runs of hidden entries are tested.
            const std::int32_t size = static_cast<std::int32_t>(random() % 3 == 0 ? 0 : random() % 40);
            sizes.Resize(count, size);
            reference.sizes.resize(static_cast<std::size_t>(count), size);
        } else if (!reference.sizes.empty()) {
            const std::int32_t index = static_cast<std::int32_t>(random() % reference.sizes.size());
            const std::int32_t size = static_cast<std::int32_t>(random() % 4 == 0 ? 0 : random() % 50);
            sizes.Set(index, size);
            reference.sizes[static_cast<std::size_t>(index)] = size;
        }
        const std::int32_t count = static_cast<std::int32_t>(reference.sizes.size());
        ASSERT_EQ(sizes.Count(), count);
        for (std::int32_t i = 0; i <= count; ++i) ASSERT_EQ(sizes.Start(i), reference.Start(i)) << i;
        const std::int64_t total = reference.Start(count);
        // Probes from two before the start to two past the end, so out-of-range targets are
        // checked as well.
        for (std::int64_t p = -2; p <= total + 2; ++p) {
            ASSERT_EQ(sizes.FirstStartingAtOrAfter(p), reference.FirstStartingAtOrAfter(p)) << "target " << p;
            if (p >= 0) ASSERT_EQ(sizes.IndexAt(p), reference.IndexAt(p)) << "position " << p;
        }
    }
}

TEST(AxisSizes, VisibleNeighboursSkipHiddenEntries) {
    AxisSizes sizes;
    sizes.Resize(6, 10);
    sizes.Set(1, 0);
    sizes.Set(2, 0);
    sizes.Set(5, 0);
    // Entries 1 and 2 are hidden, so the next visible one after 0 is 3. After 4, only the hidden 5
    // remains, giving -1.
    EXPECT_EQ(sizes.NextVisible(0), 3);
    EXPECT_EQ(sizes.NextVisible(4), -1);
    EXPECT_EQ(sizes.PreviousVisible(3), 0);
    EXPECT_EQ(sizes.PreviousVisible(0), -1);
}

TEST(AxisSizes, AMillionRowsSumPastThirtyTwoBitsOfPixels) {
    AxisSizes sizes;
    sizes.Resize(1'000'000, 3000);
    // 1,000,000 × 3000 = 3,000,000,000, which exceeds the int32 maximum of 2,147,483,647.
    EXPECT_EQ(sizes.Total(), 3'000'000'000LL);
    // The last row starts at 2,999,997,000, so the final pixel falls in row 999,999.
    EXPECT_EQ(sizes.IndexAt(2'999'999'999LL), 999'999);
    sizes.Set(0, 0);
    // With row 0 hidden, position 0 belongs to row 1.
    EXPECT_EQ(sizes.IndexAt(0), 1);
}

}  // namespace
}  // namespace zandor::grid
