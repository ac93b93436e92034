// Times, under Wine, in one run:
//  - scrolling a virtual grid of 1,000,000 rows by the mouse wheel, 100 notches
//    down, each notch's scroll messages and repaint timed on their own;
//  - what one line scroll costs in the window system (the bar, moving the view);
//  - a full repaint of a 1280 x 1024 view of 20 columns of 1,000,000 virtual
//    rows, the grid beside the platform's report-view list view with
//    LVS_OWNERDATA and grid lines, both with the same font, row height and
//    column width, at the top and in the middle of the rows.
//
//   zandor_grid_listview_timing [repeats]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image_library/grid/bench/grid_timing_window.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "support/win/guarded_entry.h"

namespace {

using zandor::grid::Axis;
using zandor::grid::CGridCtrl;
using namespace zandor::grid::timing;

constexpr int kColumnWidth = 64, kRows = 1'000'000;
constexpr int kWheelNotches = 100;
constexpr double kFrameBudgetMs = 16.0;

// The host answers the list view's requests for text.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam, [&]() -> LRESULT {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lparam)->code == LVN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(lparam);
            if (info->item.mask & LVIF_TEXT)
                CellText(info->item.iItem, info->item.iSubItem, info->item.pszText,
                         static_cast<std::size_t>(info->item.cchTextMax));
            return 0;
        }
        return DefWindowProcA(window, message, wparam, lparam);
    });
}

HFONT MessageFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectA(&metrics.lfMessageFont);
}

HWND MakeListView(HWND host, HFONT font) {
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, kWidth,
                                kHeight, host, reinterpret_cast<HMENU>(2), GetModuleHandleA(nullptr), nullptr);
    if (!list) return nullptr;
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    for (int c = 0; c < kColumns; ++c) {
        char heading[16];
        std::snprintf(heading, sizeof heading, "C%d", c);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = kColumnWidth;
        column.pszText = heading;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    SendMessageA(list, LVM_SETITEMCOUNT, kRows, LVSICF_NOINVALIDATEALL);
    Pump();
    return list;
}

int ListViewRowHeight(HWND list) {
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    return item.bottom - item.top;
}

// A virtual grid shaped like the list view: one heading row, the same font,
// row height and column width.
std::unique_ptr<CGridCtrl> MakeGrid(HWND host, HFONT font, int row_height) {
    return zandor::grid::timing::MakeGrid(host, [&](CGridCtrl& grid) {
        grid.SetFont(font, false);
        grid.SetVirtualMode(true);
        grid.SetVirtualCallback(&FillVirtualCell, 0);
        grid.GetDefaultCell(false, false)->SetHeight(row_height);
        grid.GetDefaultCell(false, false)->SetWidth(kColumnWidth);
        grid.SetRowCount(kRows);
        grid.SetColumnCount(kColumns);
        grid.SetFixedRowCount(1);
    });
}

struct Timing {
    double wall = 0, cpu = 0;
};

// Median wall time and mean thread CPU of repainting the whole window now.
Timing FullRepaint(HWND window, int repeats) {
    std::vector<double> times;
    const double cpu_start = ThreadCpu();
    for (int i = 0; i < repeats; ++i) {
        const double start = Now();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        GdiFlush();
        times.push_back(Now() - start);
    }
    return {Median(times), (ThreadCpu() - cpu_start) / repeats};
}

void ReportRepaints(const char* name, const Timing& top, const Timing& middle) {
    std::printf("full repaint, %-10s top %6.2f ms (cpu %5.2f), middle %6.2f ms (cpu %5.2f)\n", name, top.wall, top.cpu,
                middle.wall, middle.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND host = MakeHost("GridListViewTimingHost", HostProcedure);
    if (!host) {
        std::fputs("no window (is a display set?)\n", stderr);
        return 1;
    }
    HFONT font = MessageFont();

    HWND list = MakeListView(host, font);
    if (!list) {
        std::fputs("no list view\n", stderr);
        return 1;
    }
    const int row_height = ListViewRowHeight(list);
    std::printf("view %d x %d, %d columns of %d px, %d virtual rows of %d px, median of %d repaints\n", kWidth, kHeight,
                kColumns, kColumnWidth, kRows, row_height, repeats);
    const Timing list_top = FullRepaint(list, repeats);
    SendMessageA(list, LVM_ENSUREVISIBLE, kRows / 2, FALSE);
    Pump();
    const Timing list_middle = FullRepaint(list, repeats);
    DestroyWindow(list);

    {
        auto grid = MakeGrid(host, font, row_height);
        const Timing grid_top = FullRepaint(grid->GetSafeHwnd(), repeats);
        grid->EnsureVisible(kRows / 2, 1);
        Pump();
        const Timing grid_middle = FullRepaint(grid->GetSafeHwnd(), repeats);
        ReportRepaints("list view", list_top, list_middle);
        ReportRepaints("grid", grid_top, grid_middle);
    }

    {
        // The wheel as the user turns it: each notch's message, the scroll
        // messages it posts, and the repaint that follows.
        auto grid = MakeGrid(host, font, row_height);
        HWND window = grid->GetSafeHwnd();
        Pump();
        std::vector<double> times, scroll_times, paint_times, cpu_times;
        int over_budget = 0, repaints_over_budget = 0;
        for (int notch = 0; notch < kWheelNotches; ++notch) {
            const double start = Now(), cpu_start = ThreadCpu();
            SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                         MAKELPARAM(kWidth / 2, kHeight / 2));
            // The line scrolls the notch posted, then the one repaint they leave.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) DispatchMessageA(&msg);
            const double scrolled = Now();
            UpdateWindow(window);
            GdiFlush();
            const double end = Now();
            times.push_back(end - start);
            scroll_times.push_back(scrolled - start);
            paint_times.push_back(end - scrolled);
            cpu_times.push_back(ThreadCpu() - cpu_start);
            if (times.back() >= kFrameBudgetMs) ++over_budget;
            if (paint_times.back() >= kFrameBudgetMs) ++repaints_over_budget;
        }
        double cpu = 0;
        for (double t : cpu_times) cpu += t;
        std::printf("wheel, %d notches down (%d lines each), first row now %d:\n"
                    "  whole notch: median %.2f ms, worst %.2f ms, %d of %d at or over %.0f ms; cpu %.2f ms on average\n"
                    "  its scroll messages: median %.2f ms\n"
                    "  its repaint: median %.2f ms, worst %.2f ms, %d of %d at or over %.0f ms\n",
                    kWheelNotches, grid->GetWheelScrollLines(), grid->GetTopLeftNonFixedCell().row, Median(times),
                    *std::max_element(times.begin(), times.end()), over_budget, kWheelNotches, kFrameBudgetMs,
                    cpu / kWheelNotches, Median(scroll_times), Median(paint_times),
                    *std::max_element(paint_times.begin(), paint_times.end()), repaints_over_budget, kWheelNotches,
                    kFrameBudgetMs);
    }
    {
        // Where a line scroll's time goes: the window system's share of it.
        auto grid = MakeGrid(host, font, row_height);
        HWND window = grid->GetSafeHwnd();
        auto time_it = [&](const char* what, auto&& body) {
            const double start = Now(), cpu = ThreadCpu();
            for (int i = 0; i < 100; ++i) body(i);
            GdiFlush();
            std::printf("one line scroll, %s: %.2f ms (cpu %.2f)\n", what, (Now() - start) / 100, (ThreadCpu() - cpu) / 100);
        };
        time_it("the bar's SetScrollInfo with redraw", [&](int i) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_POS;
            info.nPos = 1000 + i * 13;
            SetScrollInfo(window, SB_VERT, &info, TRUE);
        });
        RECT area{0, row_height, kWidth - GetSystemMetrics(SM_CXVSCROLL), kHeight};
        time_it("ScrollWindowEx of the view", [&](int) {
            ScrollWindowEx(window, 0, -row_height, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
        });
        ValidateRect(window, nullptr);
        time_it("the grid's whole WM_VSCROLL, unpainted", [&](int) {
            SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
            ValidateRect(window, nullptr);
        });
    }
    DeleteObject(font);
    DestroyWindow(host);
    return 0;
}
