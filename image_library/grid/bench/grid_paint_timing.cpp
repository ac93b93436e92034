// Times the grid window under Wine: full repaints of a 1280 x 1024 view
// (virtual grid of 1,000,000 rows, stored grids of 100,000 and 1,000 rows),
// scrolling the million-row grid to random positions with a repaint each, and
// the memory a stored grid of 100,000 x 10 cells takes.
//
//   zandor_grid_paint_timing [repeats]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image_library/grid/bench/grid_timing_window.h"
#include "image_library/grid/win/grid_ctrl.h"

namespace {

using zandor::grid::Axis;
using zandor::grid::CGridCtrl;
using zandor::grid::ScrollCommand;
using namespace zandor::grid::timing;

// Committed memory of the process (Wine does not count private bytes apart).
std::size_t CommittedBytes() {
    // Reads PagefileUsage, the process's committed bytes; the counters start zeroed, so a failed
    // call gives 0.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// Stores every cell's text, the fixed row and column included, with one SetItemText call each:
// 100,000 rows of the 20 columns make 2,000,000 calls.
void FillStoredGrid(CGridCtrl& grid, int rows, int columns) {
    char text[32];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            CellText(r, c, text, sizeof text);
            grid.SetItemText(r, c, text);
        }
}

// One fixed row and one fixed column. A stored grid is filled inside `configure`, while the shared
// MakeGrid holds drawing off, so the fill causes no repaints and timing starts from a drawn, still
// window.
std::unique_ptr<CGridCtrl> MakeGrid(HWND host, bool virtual_mode, int rows) {
    return zandor::grid::timing::MakeGrid(host, [&](CGridCtrl& grid) {
        grid.SetVirtualMode(virtual_mode);
        grid.SetVirtualCallback(&FillVirtualCell, 0);
        grid.SetRowCount(rows);
        grid.SetColumnCount(kColumns);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        if (!virtual_mode) FillStoredGrid(grid, rows, kColumns);
    });
}

// Median time of drawing the whole view into an off-screen bitmap: the grid's
// own drawing without the window system's part.
double DrawOnly(CGridCtrl& grid, int repeats, double& cpu) {
    // The bitmap takes the screen's format and the view's size, so the whole view is drawn without
    // going through the window.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    std::vector<double> times;
    const RECT clip{0, 0, kWidth, kHeight};
    // CPU is taken over all repeats and divided, a mean per repeat, while the wall time is a
    // median.
    const double cpu_start = ThreadCpu();
    for (int i = 0; i < repeats; ++i) {
        const double start = Now();
        grid.OnDraw(memory, clip);
        // GdiFlush makes the batched GDI calls finish inside this repeat instead of spilling into
        // the next.
        GdiFlush();
        times.push_back(Now() - start);
    }
    cpu = (ThreadCpu() - cpu_start) / repeats;
    // The old object goes back before the bitmap is deleted, since GDI does not delete a bitmap
    // still selected into a DC.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return Median(times);
}

// Median time of a full repaint: invalidate the whole grid and paint now.
double FullRepaint(CGridCtrl& grid, int repeats, double& cpu) {
    std::vector<double> times;
    const double cpu_start = ThreadCpu();
    for (int i = 0; i < repeats; ++i) {
        const double start = Now();
        // RDW_UPDATENOW paints before RedrawWindow returns, so the interval covers the
        // invalidation and the whole paint.
        RedrawWindow(grid.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
        times.push_back(Now() - start);
    }
    cpu = (ThreadCpu() - cpu_start) / repeats;
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    // At least 3 repeats: an argument that is not a number gives atoi 0 and so 3, and no argument
    // gives 30.
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    HWND host = MakeHost("GridTimingHost", DefWindowProcA);
    if (!host) {
        std::fputs("no window (is a display set?)\n", stderr);
        return 1;
    }
    std::printf("view %d x %d, %d columns, median of %d repaints\n", kWidth, kHeight, kColumns, repeats);

    // Both modes at 1,000 rows, then each at its large size, so the row count's effect shows apart
    // from the mode's.
    struct Case {
        const char* name;
        bool virtual_mode;
        int rows;
    } cases[] = {{"virtual", true, 1'000}, {"virtual", true, 1'000'000}, {"stored", false, 1'000},
                 {"stored", false, 100'000}};
    for (const Case& c : cases) {
        auto grid = MakeGrid(host, c.virtual_mode, c.rows);
        double top_cpu = 0, middle_cpu = 0, drawn_cpu = 0;
        const double top = FullRepaint(*grid, repeats, top_cpu);
        // Half the vertical bar's limit puts the view in the middle of the rows.
        grid->Scroll(Axis::kVertical, ScrollCommand::kThumbPosition, grid->GetScrollBar(Axis::kVertical).Limit() / 2);
        const double middle = FullRepaint(*grid, repeats, middle_cpu);
        const double drawn = DrawOnly(*grid, repeats, drawn_cpu);
        std::printf("full repaint, %-7s %9d rows: top %6.2f ms (cpu %5.2f), middle %6.2f ms (cpu %5.2f); "
                    "drawing alone %6.2f ms (cpu %5.2f)\n",
                    c.name, c.rows, top, top_cpu, middle, middle_cpu, drawn, drawn_cpu);
    }

    {
        auto grid = MakeGrid(host, true, 1'000'000);
        // A fixed seed visits the same positions in every run, so runs compare.
        std::mt19937 random(3);
        const std::int32_t limit = grid->GetScrollBar(Axis::kVertical).Limit();
        std::vector<double> times;
        const double cpu_start = ThreadCpu();
        // Three times the repeats: 90 with the default 30.
        for (int i = 0; i < repeats * 3; ++i) {
            const double start = Now();
            grid->Scroll(Axis::kVertical, ScrollCommand::kThumbPosition, static_cast<std::int32_t>(random() % limit));
            // Paints now what the scroll invalidated, so each sample holds both the scroll and its
            // repaint.
            UpdateWindow(grid->GetSafeHwnd());
            GdiFlush();
            times.push_back(Now() - start);
        }
        const double cpu = (ThreadCpu() - cpu_start) / (repeats * 3);
        std::printf("scroll to a random row of 1,000,000 and repaint: median %.2f ms (cpu %.2f), worst %.2f ms\n",
                    Median(times), cpu, *std::max_element(times.begin(), times.end()));
    }

    {
        // This grid is never created as a window, so the committed-bytes difference shows the cell
        // storage alone.
        const std::size_t before = CommittedBytes();
        const double start = Now();
        auto grid = std::make_unique<CGridCtrl>();
        grid->SetRowCount(100'000);
        grid->SetColumnCount(10);
        FillStoredGrid(*grid, 100'000, 10);
        const double built = Now() - start;
        const std::size_t after = CommittedBytes();
        // 100,000 x 10 is 1,000,000 cells, so the difference over 1e6 is bytes a cell: 48,000,000
        // bytes print as 45.8 MB and 48 bytes a cell.
        std::printf("stored grid 100,000 x 10 with text: %.1f MB committed (%.0f bytes a cell), built in %.0f ms\n",
                    (after - before) / 1048576.0, static_cast<double>(after - before) / 1e6, built);
    }
    DestroyWindow(host);
    return 0;
}
