// Scrolling moves the pixels already on screen and draws only the strip that
// comes into view: after any sequence of scrolls the window must show exactly
// what a full repaint draws.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "image_library/grid/win/grid_ctrl.h"
#include "support/testing/window_capture.h"

namespace zandor::grid {
namespace {

using support::testing::capture_client;
using support::testing::CapturedPixels;
using support::testing::pump_messages;

HWND Host() {
    // The popup is registered and shown once per process. WS_CLIPCHILDREN keeps the host's own
    // painting off the grid's pixels.
    static HWND host = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GridScrollRepaintHost";
        RegisterClassA(&wc);
        HWND window = CreateWindowExA(0, wc.lpszClassName, "scroll", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30,
                                      480, 320, nullptr, nullptr, wc.hInstance, nullptr);
        return window;
    }();
    return host;
}

// UpdateWindow paints any pending invalid area at once, and the pump handles whatever follows, so
// the capture shows the settled window.
CapturedPixels Shown(HWND window) {
    UpdateWindow(window);
    pump_messages();
    return capture_client(window);
}

CapturedPixels Repainted(HWND window) {
    // Invalidating the whole client area with erase forces a full redraw, which serves as the
    // reference image.
    InvalidateRect(window, nullptr, TRUE);
    return Shown(window);
}

TEST(GridScrollRepaint, ScrolledPixelsMatchAFullRepaint) {
    auto grid = std::make_unique<CGridCtrl>();
    grid->GetDefaultCell(false, false)->SetHeight(18);
    grid->GetDefaultCell(false, false)->SetWidth(70);
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 470, 310}, Host(), 5));
    ASSERT_TRUE(grid->SetRowCount(400));
    ASSERT_TRUE(grid->SetColumnCount(30));
    ASSERT_TRUE(grid->SetFixedRowCount(1));
    ASSERT_TRUE(grid->SetFixedColumnCount(1));
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 30; ++c) grid->SetItemText(r, c, std::to_string(r) + "/" + std::to_string(c));
    grid->SetRowHeight(7, 31);  // rows of other heights move by their own height
    // A zero height hides row 9, so a line scroll has to step over it.
    grid->SetRowHeight(9, 0);
    grid->SetFocusCell({3, 2});
    grid->SetSelectedRange({2, 2, 5, 4});
    HWND window = grid->GetSafeHwnd();
    Shown(window);

    // With paint_between false, the next step scrolls with no paint in between, so invalid areas
    // from several scrolls must add up correctly.
    struct Step {
        const char* what;
        UINT message;
        WPARAM code;
        bool paint_between;
    } steps[] = {
        {"a line down", WM_VSCROLL, SB_LINEDOWN, true},
        {"three lines down, painted once", WM_VSCROLL, SB_LINEDOWN, false},
        {"", WM_VSCROLL, SB_LINEDOWN, false},
        {"", WM_VSCROLL, SB_LINEDOWN, true},
        {"over the taller and the hidden row", WM_VSCROLL, SB_LINEDOWN, true},
        {"a line up", WM_VSCROLL, SB_LINEUP, true},
        {"a column right", WM_HSCROLL, SB_LINEDOWN, true},
        {"a page down (more than the view: drawn whole)", WM_VSCROLL, SB_PAGEDOWN, true},
        {"a column left and a line down, painted once", WM_HSCROLL, SB_LINEUP, false},
        {"", WM_VSCROLL, SB_LINEDOWN, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SendMessageA(window, step.message, step.code, 0);
        // Only after a painted step is the scrolled image compared with a full repaint of the same
        // position.
        if (!step.paint_between) continue;
        const CapturedPixels scrolled = Shown(window);
        const CapturedPixels full = Repainted(window);
        ASSERT_EQ(scrolled.pixels.size(), full.pixels.size());
        EXPECT_TRUE(scrolled.pixels == full.pixels);
    }
    // A change painted nowhere yet (a cell's text) is drawn where the scroll takes it.
    grid->SetItemText(grid->GetTopLeftNonFixedCell().row + 2, 1, "changed before the scroll");
    grid->RedrawCell(grid->GetTopLeftNonFixedCell().row + 2, 1);
    grid->SetItemText(grid->GetTopLeftNonFixedCell().row + 4, 2, "not yet painted");
    grid->InvalidateCell(grid->GetTopLeftNonFixedCell().row + 4, 2);
    SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    const CapturedPixels scrolled = Shown(window);
    // The scrolled capture is written to a file so a failure can be inspected.
    scrolled.save_bmp("grid-scrolled.bmp");
    EXPECT_TRUE(scrolled.pixels == Repainted(window).pixels);
    // The grid is destroyed while the shared host lives on, and the pump clears its leftover
    // messages.
    grid.reset();
    pump_messages();
}

}  // namespace
}  // namespace zandor::grid
