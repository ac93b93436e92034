// The interaction cores on fixed inputs: sorting 100,000 rows, copying and
// pasting 100,000 cells, selecting everything of 1,000,000 x 10, and 50,000
// scattered cells selected one by one, copied and deleted.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_clipboard_text.h"
#include "image_library/grid/core/grid_controller.h"
#include "image_library/grid/core/grid_selection.h"
#include "image_library/grid/core/grid_sort.h"
#include "image_library/grid/tests/grid_test_platform.h"

using namespace zandor::grid;

namespace {

// The fixed seed 11 makes the random keys the same on every run; all_equal gives every row the
// text "same key".
std::vector<std::string> Keys(int n, bool all_equal) {
    std::mt19937 random(11);
    std::vector<std::string> keys(n);
    for (auto& k : keys) k = all_equal ? "same key" : "key " + std::to_string(random() % 1'000'000);
    return keys;
}

// Each iteration sorts a fresh copy of the keys, so no iteration starts from rows the previous one
// already sorted. The order is computed over indices 0 to n - 1 with CompareCellTexts and then
// applied to rows from index 0.
void SortRows(benchmark::State& state, bool all_equal) {
    const std::vector<std::string> keys = Keys(100'000, all_equal);
    for (auto _ : state) {
        std::vector<std::string> rows = keys;
        ApplyRowOrder(rows, 0,
                      StableRowOrder(0, static_cast<int>(rows.size()) - 1,
                                     [&](int a, int b) { return CompareCellTexts(rows[a].c_str(), rows[b].c_str()); },
                                     true));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
void BM_Sort100kRowsRandomKeys(benchmark::State& state) { SortRows(state, false); }
void BM_Sort100kRowsEqualKeys(benchmark::State& state) { SortRows(state, true); }

// 10,000 rows x 10 columns of short texts.
constexpr int kRows = 10'000, kColumns = 10;

std::vector<std::string> Cells() {
    std::vector<std::string> cells(kRows * kColumns);
    for (int i = 0; i < kRows * kColumns; ++i) cells[i] = "cell " + std::to_string(i);
    return cells;
}

// Copies the whole 10,000 x 10 block: both predicates accept every index, and the text for (r, c)
// is cells[r * 10 + c].
void BM_Copy100kCells(benchmark::State& state) {
    const std::vector<std::string> cells = Cells();
    const ClipboardSource source{[](int) { return true; }, [](int) { return true; },
                                 [&](int r, int c) { return cells[r * kColumns + c].c_str(); }};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = BuildClipboardText({0, 0, kRows - 1, kColumns - 1}, source);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * cells.size());
    // Reports the clipboard text length from the last iteration.
    state.counters["bytes"] = double(bytes);
}

void BM_Paste100kCells(benchmark::State& state) {
    std::vector<std::string> cells = Cells();
    const ClipboardSource source{[](int) { return true; }, [](int) { return true; },
                                 [&](int r, int c) { return cells[r * kColumns + c].c_str(); }};
    const std::string text = BuildClipboardText({0, 0, kRows - 1, kColumns - 1}, source);
    const PasteTarget target{kRows, kColumns, [](int) { return true; }, [](int) { return true; },
                             [](int, int) { return true; }};
    for (auto _ : state) {
        // Passes size + 1 so the string's terminating null is included; a std::string's data()
        // always has that byte.
        const ClipboardLines lines = ParseClipboardText(text.data(), text.size() + 1);
        // Writes each placed text back into cells at r * 10 + c.
        PlacePastedText(lines, {0, 0}, target, [&](int r, int c, const std::string& t) { cells[r * kColumns + c] = t; });
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * cells.size());
}

// One AddRange covers all 10,000,000 cells; bytes_held estimates memory as the object plus one
// CellRange a block, so it grows with blocks, not cells.
void BM_SelectAllMillionByTen(benchmark::State& state) {
    std::size_t blocks = 0;
    for (auto _ : state) {
        BlockSelection map;
        map.AddRange(CellRange{0, 0, 999'999, 9});
        benchmark::DoNotOptimize(map.Contains(123'456, 7));
        blocks = map.BlockCount();
    }
    state.counters["bytes_held"] = double(sizeof(BlockSelection) + blocks * sizeof(CellRange));
}

// A drag selection over a million rows: the range is replaced on every mouse move.
void BM_DragSelectionMillionRows(benchmark::State& state) {
    // kept holds one cell and a ten-row band; each iteration rebuilds map from it and then adds
    // the dragged range, rows 0 to last.
    BlockSelection kept, map;
    kept.Add(5, 5);
    kept.AddRange(CellRange{10, 0, 20, 9});
    int last = 0;
    for (auto _ : state) {
        map.Clear();
        map.AddAll(kept);
        map.AddRange(CellRange{0, 0, last, 9});
        // last moves by 7919 each time, wrapping below 1,000,000, so the range size jumps around
        // rather than growing steadily.
        last = (last + 7919) % 1'000'000;
        benchmark::DoNotOptimize(map.Contains(last, 3));
    }
}

// The same operations through a stored grid, as the window runs them.
struct BenchGrid : GridController {
    std::string clipboard;
    // Keeps copied text in memory and reports success, so Copy needs no system clipboard.
    bool PutTextOnClipboard(const std::string& text) override {
        clipboard = text;
        return true;
    }
};

// Row 0 is the fixed header and data fills rows 1 to rows. With equal_keys, column 0 is "same" in
// every row while other columns stay random from seed 5.
void FillGrid(BenchGrid& grid, int rows, int columns, bool equal_keys) {
    grid.SetRowCount(rows + 1);
    grid.SetColumnCount(columns);
    grid.SetFixedRowCount(1);
    std::mt19937 random(5);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.SetItemText(r, c, equal_keys && c == 0 ? std::string("same") : "k" + std::to_string(random() % 1'000'000));
}

void GridSort(benchmark::State& state, bool equal_keys) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, 100'000, 2, equal_keys);
    // Alternating the direction makes each sort reverse the previous order rather than sort data
    // already in order.
    bool ascending = true;
    for (auto _ : state) {
        grid.SortItems(0, ascending);
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
void BM_GridSort100kRowsRandomKeys(benchmark::State& state) { GridSort(state, false); }
void BM_GridSort100kRowsEqualKeys(benchmark::State& state) { GridSort(state, true); }

void BM_GridCopy100kCells(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, 10'000, 10, false);
    // Rows 1 to 10,000 by columns 0 to 9 is 100,000 cells, leaving out the header row.
    grid.SetSelectedRange({1, 0, 10'000, 9});
    for (auto _ : state) benchmark::DoNotOptimize(grid.Copy());
    state.SetItemsProcessed(state.iterations() * 100'000);
    state.counters["bytes"] = double(grid.clipboard.size());
}

void BM_GridPaste100kCells(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, 10'000, 10, false);
    grid.SetSelectedRange({1, 0, 10'000, 9});
    grid.Copy();
    const std::string text = grid.clipboard;
    // Pastes the copied text back at row 1, column 0, where it was copied from.
    for (auto _ : state) grid.PasteText(text.data(), text.size(), {1, 0}, false);
    state.SetItemsProcessed(state.iterations() * 100'000);
}

// Selects and clears all 10,000,000 cells of a virtual grid each iteration; after the loop it
// selects once more to report the selection's estimated size and its cell count.
void BM_GridSelectAllMillionByTenVirtual(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    grid.SetVirtualMode(true);
    grid.SetRowCount(1'000'000);
    grid.SetColumnCount(10);
    for (auto _ : state) {
        grid.SelectAll();
        grid.ClearSelection();
    }
    grid.SelectAll();
    state.counters["selection_bytes"] =
        double(sizeof(grid.Selection()) + grid.Selection().BlockCount() * sizeof(CellRange));
    state.counters["cells"] = double(grid.GetSelectedCount());
}

void BM_GridSelectAll100kByTenStored(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    grid.SetRowCount(100'000);
    grid.SetColumnCount(10);
    for (auto _ : state) {
        grid.SelectAll();
        grid.ClearSelection();
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}

// A checkerboard of a stored 10,000 x 10 grid: 50,000 cells, no two side by
// side, so that no blocks merge. Each phase is timed on its own.
constexpr int kScatteredRows = 10'000;
// The first column follows the row's parity and steps by 2: row 1 takes columns 1, 3, 5, 7, 9 and
// row 2 takes 0, 2, 4, 6, 8, so 5 cells a row and 50,000 in all, none side by side.
void SelectScattered(BenchGrid& grid) {
    for (int r = 1; r <= kScatteredRows; ++r)
        for (int c = r % 2; c < 10; c += 2) grid.SelectCell({r, c}, true);
}

void BM_GridSelect50kScatteredCellsOneByOne(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, kScatteredRows, 10, false);
    for (auto _ : state) {
        // Clearing runs with the timer paused, so only the selecting is measured.
        state.PauseTiming();
        grid.ClearSelection();
        state.ResumeTiming();
        SelectScattered(grid);
    }
    state.counters["cells"] = double(grid.GetSelectedCount());
    state.counters["blocks"] = double(grid.Selection().BlockCount());
}

void BM_GridCopy50kScatteredCells(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, kScatteredRows, 10, false);
    SelectScattered(grid);
    for (auto _ : state) benchmark::DoNotOptimize(grid.Copy());
    state.counters["bytes"] = double(grid.clipboard.size());
}

void BM_GridDelete50kScatteredCells(benchmark::State& state) {
    zandor::grid::testing::FakePlatform platform;
    BenchGrid grid;
    FillGrid(grid, kScatteredRows, 10, false);
    for (auto _ : state) {
        // Texts are set and the cells reselected outside the timing, since each iteration's
        // ClearSelectedText acts on them; only that call is timed.
        state.PauseTiming();
        for (int r = 1; r <= kScatteredRows; ++r)
            for (int c = r % 2; c < 10; c += 2) grid.SetItemText(r, c, "text");
        SelectScattered(grid);
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.ClearSelectedText());
    }
}

}  // namespace

BENCHMARK(BM_GridSelect50kScatteredCellsOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCopy50kScatteredCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDelete50kScatteredCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSort100kRowsRandomKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSort100kRowsEqualKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCopy100kCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaste100kCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSelectAllMillionByTenVirtual)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridSelectAll100kByTenStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort100kRowsRandomKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort100kRowsEqualKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy100kCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste100kCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllMillionByTen);
BENCHMARK(BM_DragSelectionMillionRows);
BENCHMARK_MAIN();
