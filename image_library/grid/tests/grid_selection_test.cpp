/*
 * Tests BlockSelection, which stores selected cells as rectangular blocks, against a plain set of
 * cell coordinates. One test selects a million rows of ten columns and checks that toggling one
 * cell leaves only a few blocks. A randomized test applies adds, removes, toggles and clips to
 * both the map and the set and compares them after every step. A third covers invalid ranges,
 * merging another selection and clearing.
 */
#include "image_library/grid/core/grid_selection.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

using namespace zandor::grid;

namespace {

using CellSet = std::set<std::pair<int, int>>;

// Checks every cell of the rows x columns area, the cell count and the bounding range; callers
// pass an area two larger than the edited one, so cells just outside are checked too.
void ExpectSame(const BlockSelection& map, const CellSet& reference, int rows, int columns) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) ASSERT_EQ(map.Contains(r, c), reference.count({r, c}) == 1) << r << "," << c;
    // Disjoint blocks: the block sizes add up to the number of cells.
    EXPECT_EQ(map.CellCount(), reference.size());
    if (reference.empty()) {
        EXPECT_FALSE(map.Bounds().IsValid());
        return;
    }
    // Min starts at rows and columns and max at -1, so the first reference cell sets all four
    // sides.
    CellRange b{rows, columns, -1, -1};
    for (auto [r, c] : reference) {
        b.min_row = std::min(b.min_row, r), b.min_column = std::min(b.min_column, c);
        b.max_row = std::max(b.max_row, r), b.max_column = std::max(b.max_column, c);
    }
    EXPECT_EQ(map.Bounds(), b);
}

}  // namespace

TEST(BlockSelection, EverythingOfAMillionRowsIsOneBlock) {
    BlockSelection map;
    map.AddRange(CellRange{0, 0, 999'999, 9});
    EXPECT_EQ(map.Blocks().size(), 1u);
    EXPECT_EQ(map.CellCount(), 10'000'000u);
    EXPECT_TRUE(map.Contains(999'999, 9));
    EXPECT_FALSE(map.Contains(1'000'000, 0));
    // Control-clicking one cell out of it splits it into a few blocks, not ten million entries.
    map.Toggle(500'000, 5);
    EXPECT_FALSE(map.Contains(500'000, 5));
    EXPECT_LE(map.Blocks().size(), 4u);
    EXPECT_EQ(map.CellCount(), 9'999'999u);
}

TEST(BlockSelection, AgreesWithACellByCellSetUnderRandomEdits) {
    constexpr int kRows = 12, kColumns = 9;
    // The fixed seed 7 makes a failing round repeat exactly.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        BlockSelection map;
        CellSet reference;
        for (int step = 0; step < 30; ++step) {
            // The two corners may come in either order; RangeSpanning gives the range between
            // them, and the reference loops over its min..max.
            const int r0 = random() % kRows, r1 = random() % kRows, c0 = random() % kColumns, c1 = random() % kColumns;
            const CellRange block = RangeSpanning({r0, c0}, {r1, c1});
            // Five outcomes: adding is twice as likely (cases 0 and 1) as removing, toggling or
            // clipping.
            switch (random() % 5) {
            case 0:
            case 1:
                map.AddRange(block);
                for (int r = block.min_row; r <= block.max_row; ++r)
                    for (int c = block.min_column; c <= block.max_column; ++c) reference.insert({r, c});
                break;
            case 2:
                map.RemoveRange(block);
                for (int r = block.min_row; r <= block.max_row; ++r)
                    for (int c = block.min_column; c <= block.max_column; ++c) reference.erase({r, c});
                break;
            case 3:
                map.Toggle(r0, c0);
                if (!reference.erase({r0, c0})) reference.insert({r0, c0});
                break;
            default: {
                // Clips to 10 to 12 rows and 7 to 9 columns; the reference drops every cell at or
                // past those limits.
                const int rows = kRows - random() % 3, columns = kColumns - random() % 3;
                map.ClipTo(rows, columns);
                for (auto it = reference.begin(); it != reference.end();)
                    it = (it->first >= rows || it->second >= columns) ? reference.erase(it) : std::next(it);
            }
            }
            // Stops the test at the first mismatch instead of piling up failures for later steps.
            ASSERT_NO_FATAL_FAILURE(ExpectSame(map, reference, kRows + 2, kColumns + 2));
        }
    }
}

TEST(BlockSelection, InvalidBlocksChangeNothingAndKeptCellsJoinANewRange) {
    BlockSelection map;
    // The first range has its minimum past its maximum and the second a negative row; neither adds
    // a cell.
    map.AddRange(CellRange{3, 3, 2, 2});
    map.AddRange(CellRange{-1, 0, 4, 4});
    EXPECT_TRUE(map.Empty());

    BlockSelection kept;
    kept.Add(0, 0);
    kept.Add(5, 5);
    map.AddRange(CellRange{1, 1, 2, 2});
    // The block 1..2 x 1..2 gives 4 cells and the merged (0,0) and (5,5) two more: 6, with bounds
    // 0..5.
    map.AddAll(kept);
    EXPECT_EQ(map.CellCount(), 6u);
    EXPECT_EQ(map.Bounds(), (CellRange{0, 0, 5, 5}));
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_FALSE(map.Contains(0, 0));
}
