// Failures inside the grid window while it is on screen (test build: operator
// new fails on request): the process goes on, the window recovers, and the
// caller hears of the failure; the window side's paste and printing of a page
// swept over failing allocations (every k-th point, Wine being slow).
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_drag_drop.h"
#include "support/core/guarded_call.h"
#include "support/testing/allocation_faults.h"
#include "image_library/grid/tests/win/message_pump.h"

namespace zandor::grid {
namespace {

// The owner only hosts the grid and handles every message by default.
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// Each test gets a fresh owner and a 20-by-5 grid with one fixed row and one fixed column, every
// cell holding "row R column C".
struct OnScreen : ::testing::Test {
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GridFailureOwner";
        // Registering the class again in a later test fails and is ignored; the class already
        // registered is used.
        RegisterClassA(&wc);
        owner = CreateWindowExA(0, "GridFailureOwner", "Failures", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 50, 50, 520,
                                400, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(owner, SW_SHOWNORMAL);
        SetForegroundWindow(owner);
        // Held on the heap so TearDown can destroy the grid before its owner window.
        grid = std::make_unique<CGridCtrl>(20, 5, 1, 1);
        ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 480, 340}, owner, 3));
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 5; ++c)
                grid->SetItemText(r, c, "row " + std::to_string(r) + " column " + std::to_string(c));
        window = grid->GetSafeHwnd();
        SetFocus(window);
        PumpMessages();
    }
    void TearDown() override {
        // The grid object goes first, while its parent window still exists, then the owner.
        grid.reset();
        DestroyWindow(owner);
        PumpMessages();
    }
    // A row-major snapshot of every cell's text, used to check that a failure changed nothing.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c) texts.push_back(grid->GetItemText(r, c));
        return texts;
    }
    HWND Editor() { return GetDlgItem(window, 8); }

    HWND owner = nullptr;
    std::unique_ptr<CGridCtrl> grid;
    HWND window = nullptr;
};

TEST_F(OnScreen, AFailureInTheWindowProcedureIsCaughtAndTheWindowRecovers) {
    // A text longer than the string's own buffer: opening the editor copies it.
    grid->SetItemText(4, 2, "a text longer than a short string holds");
    grid->SetFocusCell({4, 2});
    // The counter is read beforehand, so the check below only needs it to grow.
    const long caught = support::CaughtBoundaryFailures().load();
    // Typing opens an editor: the first allocation on the way fails inside the window procedure.
    CompanionsFailAllocation(1);
    const LRESULT answer = SendMessageA(window, WM_CHAR, 'q', 0);
    // The flag is read before injection is turned off.
    const bool injected = CompanionsAllocationFailureInjected() != 0;
    CompanionsFailAllocation(0);
    PumpMessages();
    ASSERT_TRUE(injected);
    EXPECT_EQ(answer, 0) << "the default processing's answer";
    EXPECT_GT(support::CaughtBoundaryFailures().load(), caught) << "the guard caught it";
    EXPECT_TRUE(IsWindow(window));
    // After the failure no editor exists, the cell is not in editing state, and its text is
    // untouched.
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(grid->GetCell(4, 2)->IsEditing());
    EXPECT_EQ(grid->GetItemText(4, 2), "a text longer than a short string holds");

    // The window goes on: the same key now edits the cell.
    SendMessageA(window, WM_CHAR, 'q', 0);
    PumpMessages();
    ASSERT_NE(Editor(), nullptr);
    SendMessageA(Editor(), WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_EQ(grid->GetItemText(4, 2), "q");
    // And paints.
    RECT client;
    GetClientRect(window, &client);
    // The whole client area is invalidated and painted synchronously; an empty update region
    // afterwards shows that the paint went through.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

TEST_F(OnScreen, AHalfDoneEditEndsWithTheOldTextWhenMemoryRunsOut) {
    grid->SetFocusCell({6, 3});
    SendMessageA(window, WM_CHAR, 'z', 0);
    PumpMessages();
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    // A text longer than the short-string buffer, so ending the edit has to allocate.
    SetWindowTextA(editor, "a typed text much longer than the short string buffer");
    // Ending the edit needs memory for the typed text at once.
    CompanionsFailAllocation(1);
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
    CompanionsFailAllocation(0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(editor)) << "the edit ended";
    EXPECT_FALSE(grid->GetCell(6, 3)->IsEditing());
    EXPECT_EQ(grid->GetItemText(6, 3), "row 6 column 3");
}

// The window side's paths, every k-th failure point.
constexpr long kStep = 3;

TEST_F(OnScreen, PasteAndPrintingAPageSweptOverFailingAllocations) {
    const std::vector<std::string> before = Texts();
    // From focus (2, 1), the second line "4,5,6" goes to row 3, columns 1 to 3, so (3, 3) becomes
    // "6"; commas separate cells as tabs do.
    ASSERT_TRUE(win::PutTextOnClipboard("1\t2\t3\n4,5,6\nseven\teight\n"));
    long paste_points = 0;
    // If a run injects nothing, the paste needed fewer than nth allocations. That run is the clean
    // one and ends the sweep.
    for (long nth = 1;; nth += kStep) {
        grid->SetFocusCell({2, 1});
        CompanionsFailAllocation(nth);
        const bool pasted = grid->Paste();
        const bool injected = CompanionsAllocationFailureInjected() != 0;
        CompanionsFailAllocation(0);
        if (!injected) {
            EXPECT_TRUE(pasted);
            EXPECT_EQ(grid->GetItemText(3, 3), "6");
            break;
        }
        ++paste_points;
        // A failed paste must leave every cell as it was before any paste.
        if (!pasted) EXPECT_EQ(Texts(), before) << "paste at allocation " << nth;
        if (pasted) break;  // the failure hit something the paste does not need
        // Bounds the sweep in case injection never stops happening.
        ASSERT_LT(nth, 5000);
    }

    // The GDI object count is taken before printing begins, to compare after EndPrinting.
    const DWORD gdi_before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    ASSERT_GT(grid->BeginPrinting(850, 1100, 100, 100), 0);
    // The expected texts include the completed paste, since printing must not change any cell.
    const std::vector<std::string> texts = Texts();
    grid->SetFocusCell({5, 2});
    long print_points = 0;
    for (long nth = 1;; nth += kStep) {
        // Each failure point prints into a fresh metafile, which is deleted whatever the outcome.
        HDC screen = GetDC(nullptr);
        RECT frame{0, 0, 21590, 27940};
        HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
        ReleaseDC(nullptr, screen);
        CompanionsFailAllocation(nth);
        const bool printed = grid->PrintPage(dc, 1, 850, 1100);
        const bool injected = CompanionsAllocationFailureInjected() != 0;
        CompanionsFailAllocation(0);
        DeleteEnhMetaFile(CloseEnhMetaFile(dc));
        // Printing may move the focus while drawing, but after every attempt, failed or not, it
        // must be back at (5, 2).
        EXPECT_EQ(grid->GetFocusCell(), (CellId{5, 2})) << "the focus comes back, at allocation " << nth;
        EXPECT_EQ(Texts(), texts);
        if (!injected) {
            EXPECT_TRUE(printed);
            break;
        }
        ++print_points;
        ASSERT_LT(nth, 20000);
    }
    grid->EndPrinting();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi_before) << "no GDI object left behind";
    std::printf("[ swept    ] window paste: %ld points, print a page: %ld points (every %ld-th)\n", paste_points,
                print_points, kStep);
}

TEST_F(OnScreen, AHugeClipboardCostsWhatTheGridHasRoomFor) {
    // Lines of a spreadsheet far beyond the grid's 20 rows (COMPANIONS_GRID_CLIPBOARD_MB for a bigger one).
    const char* asked = std::getenv("COMPANIONS_GRID_CLIPBOARD_MB");
    // 64 MB unless the variable names another count, read as a base-10 number.
    const std::size_t megabytes = asked ? std::strtoul(asked, nullptr, 10) : 64;
    // Megabytes to bytes: 64 gives 67108864.
    const std::size_t size = megabytes << 20;
    // One byte more for the terminating zero written below.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + 1);
    ASSERT_NE(block, nullptr);
    char* bytes = static_cast<char*>(GlobalLock(block));
    const char line[] = "a,b,c,d,e,f,g,h\r\n";
    // The 17-byte line is repeated, and the last copy is cut short by min so nothing is written
    // past size.
    for (std::size_t at = 0; at < size; at += sizeof line - 1)
        std::memcpy(bytes + at, line, std::min(sizeof line - 1, size - at));
    bytes[size] = 0;
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // After SetClipboardData succeeds, the clipboard owns the block, so it is not freed here.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();

    PROCESS_MEMORY_COUNTERS before{};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    grid->SetFocusCell({1, 1});
    ASSERT_TRUE(grid->Paste());
    PROCESS_MEMORY_COUNTERS after{};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // From (1, 1), fields a to d land in columns 1 to 4, so (19, 4) gets "d". Further fields and
    // lines beyond row 19 are dropped.
    EXPECT_EQ(grid->GetItemText(19, 4), "d");
    EXPECT_EQ(grid->GetItemText(1, 1), "a");
    // grew is the change in committed memory in MB. peak is the highest commit seen, measured from
    // the same starting point.
    const double grew = (double(after.PagefileUsage) - double(before.PagefileUsage)) / (1 << 20);
    const double peak = (double(after.PeakPagefileUsage) - double(before.PagefileUsage)) / (1 << 20);
    std::printf("[ memory   ] %zu MB clipboard pasted: %.1f MB kept, peak %.1f MB above the start\n", megabytes, grew,
                peak);
    // The memory kept after the paste must stay under 8 MB whatever the clipboard's size.
    EXPECT_LT(grew, 8.0);
    // Emptying the clipboard frees the large block so it does not outlast the test.
    OpenClipboard(owner);
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
}  // namespace zandor::grid
