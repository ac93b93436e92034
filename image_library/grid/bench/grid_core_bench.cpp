// The portable grid without a window: painting a 1280 x 1024 view onto a canvas
// that only measures (the cost of the grid's own work per repaint), scrolling to
// random rows of a million, and sizing rows one by one.
#include <benchmark/benchmark.h>

#include <random>

#include "image_library/grid/core/grid_painter.h"
#include "image_library/grid/tests/grid_test_platform.h"

namespace zandor::grid {
namespace {

// A canvas that draws nothing and only counts calls, so the timings measure the grid's own layout
// and iteration work.
class NullCanvas : public GridCanvas {
public:
    void FillSolid(const Rect&, Colour) override { ++calls; }
    void FrameRect(const Rect&, Colour) override { ++calls; }
    void Line(Point, Point, Colour) override { ++calls; }
    void Polyline(const Point*, int, Colour) override { ++calls; }
    void SunkenInnerEdge(const Rect&) override { ++calls; }
    void SelectFont(const LogicalFont&, const FontObject*) override { ++calls; }
    // Fixed metrics, 6 pixels a character wide and 13 high, let text layout proceed without a real
    // font.
    Size TextExtent(std::string_view text) override { return {static_cast<std::int32_t>(text.size()) * 6, 13}; }
    // Adds one per character handed over, so longer cell texts weigh more.
    void DrawCellText(std::string_view text, const Rect&, std::uint32_t, Colour) override { calls += text.size(); }
    void DrawImage(std::int32_t, Point) override { ++calls; }
    std::size_t calls = 0;
};

class BenchGrid : public testing::RecordingGrid {
public:
    // Sets up a 1280 x 1024 view of rows x 20 columns with one fixed row and one fixed column. In
    // stored mode every cell's text is set up front, which is why the stored benchmarks stop at
    // 100,000 rows; in virtual mode Fill supplies each text when asked.
    explicit BenchGrid(bool virtual_mode, std::int32_t rows) {
        Viewport viewport;
        viewport.client = {1280, 1024};
        SetViewport(viewport);
        SetVirtualMode(virtual_mode);
        SetVirtualCallback(&Fill, 0);
        SetRowCount(rows);
        SetColumnCount(20);
        SetFixedRowCount(1);
        SetFixedColumnCount(1);
        if (!virtual_mode)
            for (std::int32_t r = 0; r < rows; ++r)
                for (std::int32_t c = 0; c < 20; ++c) SetItemText(r, c, "R" + std::to_string(r) + "C" + std::to_string(c));
    }
    // Builds the text from the requested row and column, e.g. "R5C3", and returns true.
    static bool Fill(DisplayInfoRecord* info, std::intptr_t) {
        info->item.text = "R" + std::to_string(info->item.row) + "C" + std::to_string(info->item.column);
        return true;
    }
};

void PaintView(benchmark::State& state, bool virtual_mode) {
    testing::FakePlatform platform;
    BenchGrid grid(virtual_mode, static_cast<std::int32_t>(state.range(0)));
    // Moves the thumb to range / 2 * 26, e.g. 13,000 for 1,000 rows.
    grid.Scroll(Axis::kVertical, ScrollCommand::kThumbPosition, static_cast<std::int32_t>(state.range(0) / 2 * 26));
    NullCanvas canvas;
    for (auto _ : state) {
        EraseGridBackground(grid, canvas);
        PaintGridCells(grid, canvas, {0, 0, 1280, 1024});
    }
    // Using the count keeps the canvas calls from being optimised away.
    benchmark::DoNotOptimize(canvas.calls);
}

void BM_PaintVirtual(benchmark::State& state) { PaintView(state, true); }
void BM_PaintStored(benchmark::State& state) { PaintView(state, false); }
BENCHMARK(BM_PaintVirtual)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStored)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_ScrollToRandomRow(benchmark::State& state) {
    testing::FakePlatform platform;
    BenchGrid grid(true, 1'000'000);
    // The fixed seed makes every run scroll through the same sequence of positions.
    std::mt19937 random(1);
    const std::int32_t limit = grid.GetScrollBar(Axis::kVertical).Limit();
    for (auto _ : state) {
        grid.Scroll(Axis::kVertical, ScrollCommand::kThumbPosition, static_cast<std::int32_t>(random() % limit));
        benchmark::DoNotOptimize(grid.GetVisibleNonFixedCellRange());
    }
}
BENCHMARK(BM_ScrollToRandomRow);

void BM_SizeEveryRowOfAMillion(benchmark::State& state) {
    testing::FakePlatform platform;
    BenchGrid grid(true, 1'000'000);
    // Heights cycle through 20, 21 and 22 by row.
    for (auto _ : state)
        for (std::int32_t r = 0; r < 1'000'000; ++r) grid.SetRowHeight(r, 20 + r % 3);
}
BENCHMARK(BM_SizeEveryRowOfAMillion)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zandor::grid

BENCHMARK_MAIN();
