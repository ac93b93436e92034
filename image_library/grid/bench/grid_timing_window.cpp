/*
 * Implements the shared timing helpers: millisecond clocks from the performance counter and the
 * thread's CPU times, the median of a run, a pump that never waits, the popup host and each timed
 * cell's text, for stored grids and the virtual callback alike.
 */
#include "image_library/grid/bench/grid_timing_window.h"

#include <algorithm>
#include <cstdio>

namespace zandor::grid::timing {

double Now() {
    // The counter frequency is read once, on the first call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Counts times 1000 over counts per second gives milliseconds.
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double ThreadCpu() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        // FILETIME counts 100 ns units, so 10,000 of them make 1 ms.
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
    };
    return ms(kernel) + ms(user);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; an even count takes the upper middle, the 16th smallest of 30.
    return values[values.size() / 2];
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND MakeHost(const char* class_name, WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "timing", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

void CellText(int row, int column, char* text, std::size_t size) {
    std::snprintf(text, size, "R%dC%d", row, column);
}

bool FillVirtualCell(DisplayInfoRecord* info, std::intptr_t) {
    char text[32];
    CellText(info->item.row, info->item.column, text, sizeof text);
    info->item.text = text;
    return true;
}

}  // namespace zandor::grid::timing
