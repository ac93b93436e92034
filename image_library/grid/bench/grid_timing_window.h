// What the grid's timing programs share: the clocks, the median of a run, the
// message pump, the popup that hosts the timed windows and the grids put in it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image_library/grid/win/grid_ctrl.h"

namespace zandor::grid::timing {

// The view every program times: a screen of 1280 x 1024 and 20 columns.
constexpr int kWidth = 1280, kHeight = 1024, kColumns = 20;

// Wall clock in milliseconds.
double Now();
// CPU time of this thread in milliseconds: on a loaded machine the wall time
// also counts the waits for a core, this does not.
double ThreadCpu();
double Median(std::vector<double> values);
// Dispatches whatever is queued, without waiting.
void Pump();

// A visible popup of the whole view at the screen's top left, of a window class
// registered here with `procedure`; null when there is no display.
HWND MakeHost(const char* class_name, WNDPROC procedure);

// The text of a timed cell ("R<row>C<column>"), and the virtual grid's callback that gives it.
void CellText(int row, int column, char* text, std::size_t size);
bool FillVirtualCell(DisplayInfoRecord* info, std::intptr_t);

// A grid filling the host, shaped by `configure` with drawing held off, then
// drawn once with its messages pumped, so that timing starts from a still window.
template <typename Configure>
std::unique_ptr<CGridCtrl> MakeGrid(HWND host, Configure&& configure) {
    auto grid = std::make_unique<CGridCtrl>();
    grid->Create(WS_VISIBLE, {0, 0, kWidth, kHeight}, host, 1, 0);
    grid->SetRedraw(false);
    configure(*grid);
    grid->SetRedraw(true, true);
    Pump();
    return grid;
}

}  // namespace zandor::grid::timing
