// The grid window driven through window messages as a user's input arrives:
// the owner's notification sequences for clicks, drags, header sorting,
// double and right clicks; resizing by mouse; keys over hidden rows and
// columns; the editors; the title tip; the clipboard after copy and after the
// grid is gone; a drop of text; printed pages recorded into metafiles.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/tests/win/metafile_text.h"
#include "image_library/grid/win/grid_drag_drop.h"
#include "image_library/grid/tests/win/message_pump.h"
#include "image_library/grid/tests/win/owner_window.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {
namespace {

// Records the code and cell of each grid notification, except cache hints and display requests.
struct OwnerLog {
    std::vector<std::int32_t> codes;
    std::vector<CellId> cells;
    // Counts WM_COMMAND messages carrying id 77, the grid's control id.
    int commands = 0;
    // What the owner answers to kEndLabelEdit; a test sets -1 to refuse an edit.
    std::intptr_t end_edit_answer = 0;
};
OwnerLog owner_log;

LRESULT OwnerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        const auto code = static_cast<std::int32_t>(header->code);
        // Virtual-mode requests are answered but not logged, so the recorded sequences hold only
        // the notifications raised by interaction.
        if (code == notify::kCacheHint || code == notify::kGetDisplayInfo) return 0;
        // Every other notification is read as a GridNotifyRecord, to take its row and column.
        const auto* record = reinterpret_cast<const GridNotifyRecord*>(lparam);
        owner_log.codes.push_back(code);
        owner_log.cells.push_back({record->row, record->column});
        return code == notify::kEndLabelEdit ? owner_log.end_edit_answer : 0;
    }
    // 77 is the id SetUp passes to Create.
    if (message == WM_COMMAND && LOWORD(wparam) == 77) {
        ++owner_log.commands;
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return OwnerMessage(window, message, wparam, lparam); });
}

// One owner, created on first use and shared by every test in this file. Its caption "Parts list"
// is expected on each printed page.
HWND SharedOwner() {
    static HWND owner = [] {
        HWND window = ShowOwnerWindow("GridInteractionOwner", "Parts list", OwnerProcedure, RECT{40, 40, 600, 460});
        SetForegroundWindow(window);
        return window;
    }();
    return owner;
}

// A 12 x 5 grid with one fixed row and column, texts "r<row>c<column>".
struct GridFixture : ::testing::Test {
    // Fixed cells also get "r<r>c<c>" texts. The log is cleared again after the pump, so
    // notifications raised during creation and focus do not count.
    void SetUp() override {
        owner_log = {};
        grid = std::make_unique<CGridCtrl>(12, 5, 1, 1);
        ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 520, 360}, SharedOwner(), 77));
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 5; ++c) grid->SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        window = grid->GetSafeHwnd();
        SetFocus(window);
        PumpMessages();
        owner_log = {};
    }
    void TearDown() override {
        BYTE keys[256] = {};
        // Clears this thread's keyboard state, so a Control key left held by a failed test does
        // not carry into the next.
        SetKeyboardState(keys);
        grid.reset();
        PumpMessages();
    }
    // Uses integer division, so the point may fall one pixel left of or above the exact middle.
    POINT Centre(int row, int column) {
        Rect r;
        EXPECT_TRUE(grid->GetCellRect(row, column, r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Mouse(UINT message, POINT p, WPARAM flags = 0) {
        // Sent directly with SendMessageA, so the grid handles the message before Mouse returns;
        // the modifier keys are only what wparam carries.
        SendMessageA(window, message, flags, MAKELPARAM(p.x, p.y));
    }
    void Click(int row, int column, WPARAM flags = 0) {
        // The button-down message carries MK_LBUTTON plus the modifiers; the button-up message
        // carries only the modifiers.
        Mouse(WM_LBUTTONDOWN, Centre(row, column), flags | MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Centre(row, column), flags);
        PumpMessages();
    }
    // The editor is the grid's child window with id 8; this returns null when no editor is open.
    HWND Editor() { return GetDlgItem(window, 8); }
    void HoldControl(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The 0x80 bit marks a key as down in the keyboard state that GetKeyState reads.
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    std::unique_ptr<CGridCtrl> grid;
    HWND window = nullptr;
};

using Codes = std::vector<std::int32_t>;

TEST_F(GridFixture, NotificationSequencesOfClicks) {
    // A plain click gives these three codes, ending at the clicked cell, plus one WM_COMMAND to
    // the owner.
    Click(2, 2);
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2}));
    EXPECT_EQ(owner_log.cells.back(), (CellId{2, 2}));
    EXPECT_EQ(owner_log.commands, 1);

    owner_log = {};
    // Shift extends the selection from the earlier click at (2,2) to (4,3).
    Click(4, 3, MK_SHIFT);
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2}));
    EXPECT_EQ(grid->GetSelectedRange(), (CellRange{2, 2, 4, 3}));

    owner_log = {};
    // Control adds (8,1) and keeps the earlier range, so (3,3) stays selected.
    Click(8, 1, MK_CONTROL);
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2}));
    EXPECT_TRUE(grid->IsCellSelected(8, 1));
    EXPECT_TRUE(grid->IsCellSelected(3, 3));

    // A drag selection, moving with the button down.
    owner_log = {};
    // A drag gives the same three codes as a click, none per move, and selects the range from the
    // press at (1,1) to the release at (3,4).
    Mouse(WM_LBUTTONDOWN, Centre(1, 1), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Centre(2, 3), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Centre(3, 4), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Centre(3, 4));
    PumpMessages();
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2}));
    EXPECT_EQ(grid->GetSelectedRange(), (CellRange{1, 1, 3, 4}));

    // Right clicks on a cell and outside.
    owner_log = {};
    Mouse(WM_RBUTTONUP, Centre(5, 2));
    // A point near the bottom-right corner of the 520 x 360 client area, which the test expects to
    // lie outside every cell, so its cell is (-1,-1).
    Mouse(WM_RBUTTONUP, POINT{515, 355});
    EXPECT_EQ(owner_log.codes, (Codes{-5, -5}));
    EXPECT_EQ(owner_log.cells[0], (CellId{5, 2}));
    EXPECT_EQ(owner_log.cells[1], (CellId{-1, -1}));
}

TEST_F(GridFixture, HeaderClickSortsWhenSortingIsOn) {
    grid->Options().header_sort = true;
    const char* keys[] = {"m", "c", "x", "a", "c", "b", "z", "a", "q", "k", "d"};
    // Column 3 of rows 1 to 11 gets the keys; row 4 and row 8 both hold "a".
    for (int r = 1; r < 12; ++r) grid->SetItemText(r, 3, keys[r - 1]);
    // A click on the heading of column 3 sorts rows 1 to 11 ascending by that column.
    Click(0, 3);
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2}));
    std::string order;
    for (int r = 1; r < 12; ++r) order += grid->GetItemText(r, 3);
    EXPECT_EQ(order, "aabccdkmqxz");
    EXPECT_EQ(grid->GetItemText(1, 0), "r4c0");  // the first "a" row came first, its row with it
    EXPECT_EQ(grid->GetSortColumn(), 3);
}

TEST_F(GridFixture, DoubleClickOnTextOpensTheEditorAndNotifies) {
    // A first click puts the focus on (2,2); the single click that follows moves it to (3,2), and
    // the double click on that cell opens the editor. The log then holds the click's three codes
    // followed by three more.
    Click(2, 2);
    owner_log = {};
    Mouse(WM_LBUTTONDOWN, Centre(3, 2), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Centre(3, 2));
    Mouse(WM_LBUTTONDBLCLK, Centre(3, 2), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Centre(3, 2));
    PumpMessages();
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101, -2, -105, -3, -2}));
    ASSERT_NE(Editor(), nullptr);
    char text[64] = {};
    GetWindowTextA(Editor(), text, sizeof text);
    EXPECT_STREQ(text, "r3c2");
}

TEST_F(GridFixture, ResizingAColumnByMouse) {
    Rect cell;
    ASSERT_TRUE(grid->GetCellRect(0, 2, cell));
    // The right edge of column 2's heading cell, 8 pixels down inside the heading row.
    const POINT border{cell.right, 8};
    // A move over the border comes before the press.
    Mouse(WM_MOUSEMOVE, border);
    Mouse(WM_LBUTTONDOWN, border, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, POINT{border.x + 25, 8}, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, POINT{border.x + 25, 8});
    // The new width runs from the column's left edge to the release point. For example, with left
    // 200 and right 280, a release at 305 gives a width of 105.
    EXPECT_EQ(grid->GetColumnWidth(2), border.x + 25 - cell.left);
    // The cursor is free again.
    RECT clip, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    GetClipCursor(&clip);
    EXPECT_TRUE(EqualRect(&clip, &screen));
}

TEST_F(GridFixture, KeysSkipHiddenRowsAndColumns) {
    // A size of 0 hides row 3 and column 3.
    grid->SetRowHeight(3, 0);
    grid->SetColumnWidth(3, 0);
    Click(2, 2);
    owner_log = {};
    // Down from (2,2) skips row 3 and lands on (4,2); a key gives only two codes, not the third
    // one a click gives.
    SendMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{4, 2}));
    EXPECT_EQ(owner_log.codes, (Codes{-100, -101}));
    SendMessageA(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{4, 4}));
    // Tab from the last column, 4, wraps to column 1, the first non-fixed column, of the next row.
    SendMessageA(window, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{5, 1}));
    // Up from row 5 reaches row 4; a second Up skips row 3 and lands on row 2.
    SendMessageA(window, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{2, 1}));
    // The grid asks dialogs to leave arrows, characters and Tab to it.
    EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

TEST_F(GridFixture, EachEditorThroughTypedKeys) {
    struct Case {
        const char* name;
        EditKind kind;
        std::vector<UINT> typed;
        std::string text;
    } cases[] = {
        {"text", EditKind::kText, {'n', 'e', 'w'}, "new"},
        {"decimal", EditKind::kDecimal, {'1', '.', '5', '.', 'x'}, "1.5"},
        {"integer", EditKind::kInteger, {'-', '4', '.', '2'}, "-42"},
    };
    for (const Case& c : cases) {
        static_cast<CGridCell*>(grid->GetCell(2, 2))->SetEditKind(c.kind);
        Click(1, 1);  // a click on the focus cell would edit it already
        Click(2, 2);
        owner_log = {};
        // The first key opens the editor; the rest go to it.
        SendMessageA(window, WM_CHAR, c.typed[0], 0);
        PumpMessages();
        HWND editor = Editor();
        ASSERT_NE(editor, nullptr) << c.name;
        for (std::size_t i = 1; i < c.typed.size(); ++i) SendMessageA(editor, WM_CHAR, c.typed[i], 0);
        // Return is sent as key-down, character and key-up, as a real press would be. The key-up
        // is sent only if the editor still exists, because ending the edit may already have
        // destroyed it.
        SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
        SendMessageA(editor, WM_CHAR, VK_RETURN, 0);
        // 0xC0000000 sets the previous-state and transition bits a key-up carries.
        if (IsWindow(editor)) SendMessageA(editor, WM_KEYUP, VK_RETURN, 0xC0000000);
        PumpMessages();
        EXPECT_EQ(grid->GetItemText(2, 2), c.text) << c.name;
        EXPECT_EQ(owner_log.codes, (Codes{-105, -106})) << c.name;
        EXPECT_TRUE(grid->GetModified(2, 2)) << c.name;
        EXPECT_EQ(Editor(), nullptr) << c.name;
    }
    // The drop-down list offers the cell's options.
    auto* cell = static_cast<CGridCell*>(grid->GetCell(4, 1));
    cell->SetEditKind(EditKind::kDropDownList);
    // With these options and the text "brass", the list opens with index 1 selected; choosing
    // index 2 and pressing Return commits "oak".
    cell->SetOptions({"steel", "brass", "oak"});
    cell->SetText("brass");
    Click(4, 1);
    SendMessageA(window, WM_KEYDOWN, VK_F2, 0);
    PumpMessages();
    HWND list = Editor();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    SendMessageA(list, CB_SETCURSEL, 2, 0);
    SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(list, WM_KEYUP, VK_RETURN, 0xC0000000);
    PumpMessages();
    EXPECT_EQ(grid->GetItemText(4, 1), "oak");
}

TEST_F(GridFixture, EscapeRestoresWithoutNotifyingAndANoFromTheOwnerRestores) {
    Click(2, 2);
    owner_log = {};
    SendMessageA(window, WM_CHAR, 'q', 0);
    PumpMessages();
    ASSERT_NE(Editor(), nullptr);
    // Escape logs only the code of the opened editor, no end-of-edit code, and the text stays
    // "r2c2".
    SendMessageA(Editor(), WM_KEYDOWN, VK_ESCAPE, 0);
    PumpMessages();
    EXPECT_EQ(grid->GetItemText(2, 2), "r2c2");
    EXPECT_EQ(owner_log.codes, (Codes{-105}));

    owner_log = {};
    owner_log.end_edit_answer = -1;
    // The focus is still on (2,2), so typing opens the editor again; this time the owner's -1
    // answer refuses the edit, leaving the text and the modified flag unchanged.
    SendMessageA(window, WM_CHAR, 'q', 0);
    PumpMessages();
    ASSERT_NE(Editor(), nullptr);
    SendMessageA(Editor(), WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_EQ(owner_log.codes, (Codes{-105, -106}));
    EXPECT_EQ(grid->GetItemText(2, 2), "r2c2");
    EXPECT_FALSE(grid->GetModified(2, 2));
}

TEST_F(GridFixture, TitleTipOverATruncatedCell) {
    grid->SetItemText(5, 2, "a text far too long for the width of its column, shown whole by the tip");
    SetForegroundWindow(SharedOwner());
    SetFocus(window);
    Mouse(WM_MOUSEMOVE, Centre(5, 2));
    PumpMessages();
    // The tip is found by its window class, "ZTitleTip".
    HWND tip = FindWindowA("ZTitleTip", nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT shown;
    GetWindowRect(tip, &shown);
    Rect cell;
    grid->GetCellRect(5, 2, cell);
    // The tip must be wider than the cell, so it can show the whole text.
    EXPECT_GT(shown.right - shown.left, cell.right - cell.left + 1);
    // A key hides it.
    SendMessageA(tip, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(GridFixture, CopyPutsTheTextOnTheClipboardForLongerThanTheGrid) {
    grid->SetSelectedRange({1, 1, 2, 3});
    // Deselecting (2,2) leaves a hole in the 2 x 3 range. The copied text separates columns with
    // tabs and rows with CRLF, puts an empty field where the hole is, and has no trailing line
    // break.
    grid->SelectCell({2, 2}, false);
    SendMessageA(window, WM_COMMAND, command::kCopy, 0);
    // The grid is destroyed before the clipboard is read, so the text must outlive it.
    grid.reset();
    PumpMessages();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    const char* text = static_cast<const char*>(GlobalLock(data));
    EXPECT_STREQ(text, "r1c1\tr1c2\tr1c3\r\nr2c1\t\tr2c3");
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(GridFixture, PasteFromSpreadsheetTextAndOntoAReadOnlyCell) {
    // The text mixes comma and tab separators and LF and CRLF line ends; both separators split
    // cells.
    ASSERT_TRUE(win::PutTextOnClipboard("1,2\n3\t4\r\n"));
    Click(1, 1);
    HoldControl(true);
    // Control+V is sent as a key-down while the keyboard state shows Control held.
    SendMessageA(window, WM_KEYDOWN, 'V', 0);
    HoldControl(false);
    EXPECT_EQ(grid->GetItemText(1, 1), "1");
    EXPECT_EQ(grid->GetItemText(1, 2), "2");
    EXPECT_EQ(grid->GetItemText(2, 1), "3");
    EXPECT_EQ(grid->GetItemText(2, 2), "4");
    // The trailing line break adds no row, so row 3 keeps its own text.
    EXPECT_EQ(grid->GetItemText(3, 1), "r3c1");
    // The read-only state replaces the cell's states; pasting onto that cell must fail and leave
    // its text unchanged.
    grid->SetItemState(6, 2, kStateReadOnly);
    Click(6, 2);
    EXPECT_FALSE(grid->Paste());
    EXPECT_EQ(grid->GetItemText(6, 2), "r6c2");
}

TEST_F(GridFixture, TheDropTargetTakesTextAsAMove) {
    const POINT at = Centre(7, 3);
    POINT screen = at;
    ClientToScreen(window, &screen);
    // The drag uses the cursor position, so the cursor is placed over (7,3) in screen coordinates
    // first.
    SetCursorPos(screen.x, screen.y);
    PumpMessages();
    // The tab splits the dragged text across (7,3) and (7,4), and the drop must report a move.
    const win::DropResult result = win::RunTextDrag("dropped\there");
    PumpMessages();
    EXPECT_EQ(result, win::DropResult::kMove);
    EXPECT_EQ(grid->GetItemText(7, 3), "dropped");
    EXPECT_EQ(grid->GetItemText(7, 4), "here");
    EXPECT_FALSE(grid->GetCell(7, 3)->IsDropHighlighted());
}


TEST_F(GridFixture, ThreePrintedPagesRecordedAsMetafiles) {
    // Rows enough for three pages of this page size, whatever the printer font measures.
    const int pages_for_12 = grid->BeginPrinting(850, 1100, 100, 100);
    ASSERT_GT(pages_for_12, 0);
    grid->EndPrinting();
    int rows = 12;
    while (true) {
        grid->SetRowCount(rows);
        const int pages = grid->BeginPrinting(850, 1100, 100, 100);
        grid->EndPrinting();
        if (pages >= 3) break;
        rows += 10;
    }
    while (grid->BeginPrinting(850, 1100, 100, 100) > 3) {
        grid->EndPrinting();
        grid->SetRowCount(--rows);
    }
    grid->EndPrinting();
    // The heading is set after sizing, and must then appear on every page.
    grid->SetItemText(0, 2, "Material");
    ASSERT_EQ(grid->BeginPrinting(850, 1100, 100, 100), 3);
    for (int page = 1; page <= 3; ++page) {
        HDC screen = GetDC(nullptr);
        // CreateEnhMetaFileA takes this frame in hundredths of a millimetre; the screen serves as
        // the reference device.
        RECT frame{0, 0, 21590, 27940};
        HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
        ReleaseDC(nullptr, screen);
        // Each page is drawn with the same page size that BeginPrinting was given.
        ASSERT_TRUE(grid->PrintPage(dc, page, 850, 1100));
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        // The texts recorded in the metafile, which the page checks search.
        const std::vector<std::string> texts = testing::MetafileTexts(emf);
        DeleteEnhMetaFile(emf);
        auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
        EXPECT_TRUE(has("Parts list")) << page;                      // the caption of the grid's window's parent
        EXPECT_TRUE(has("zandor_grid_tests")) << page;               // the program's name
        EXPECT_TRUE(has("Material")) << page;                        // the headings on every page
        EXPECT_TRUE(has("Page " + std::to_string(page) + " of 3")) << page;
    }
    grid->EndPrinting();
}

}  // namespace
}  // namespace zandor::grid
