// The grid driven through the system's input queue, as a user's keys and
// mouse arrive (SendInput): the title tip and a key press, Page Up and Page
// Down, an input-method character, losing the capture while selecting, Cut and
// Delete, and a double click on a column border.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_drag_drop.h"
#include "image_library/grid/tests/win/owner_window.h"

namespace zandor::grid {
namespace {

// Injected input arrives asynchronously, so messages are dispatched in several rounds, with a 10
// ms pause between rounds for messages the system posts late.
void Pump(int rounds = 3) {
    MSG msg;
    for (int round = 0; round < rounds; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

// Input sent through SendInput goes through the system queue to whichever window has the focus, as
// a real key would.
void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}
// The pump lets the grid handle both events before the caller checks the result.
void Press(WORD vk) {
    SendKey(vk, false);
    SendKey(vk, true);
    Pump();
}
// Control goes down before the key and comes up after it, so the grid sees the key with control
// held.
void PressWithControl(WORD vk) {
    SendKey(VK_CONTROL, false);
    SendKey(vk, false);
    SendKey(vk, true);
    SendKey(VK_CONTROL, true);
    Pump();
}
// No pump here, so consecutive button events queue close together; the double-click test relies on
// this.
void MouseButton(DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
}
void MoveMouse(POINT screen) {
    // The cursor is placed first, so the zero move below is reported at the new position.
    SetCursorPos(screen.x, screen.y);
    // A zero move through the queue, so that the window under the pointer hears of it.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
    Pump();
}

// The owner does nothing of its own; all its messages get default handling.
LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND Owner() {
    // Made once per process and shared by every test, with each test's grid created as its child.
    static HWND owner = ShowOwnerWindow("GridRealInputOwner", "Real input", OwnerProcedure, RECT{30, 30, 630, 490});
    return owner;
}

// A 40 x 5 grid with one fixed row and column, texts "r<row>c<column>".
struct RealInput : ::testing::Test {
    void SetUp() override {
        grid = std::make_unique<CGridCtrl>(40, 5, 1, 1);
        ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 540, 380}, Owner(), 9));
        // Every cell, fixed ones included, holds its coordinates; for example, row 2 column 1
        // holds "r2c1".
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 5; ++c) grid->SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        window = grid->GetSafeHwnd();
        // Injected keys reach only the focused window of the foreground thread, so the owner is
        // brought forward and the grid given focus. The assert stops a test whose keys would land
        // elsewhere.
        SetForegroundWindow(Owner());
        SetActiveWindow(Owner());
        SetFocus(window);
        Pump();
        ASSERT_EQ(GetFocus(), window);
    }
    void TearDown() override {
        // The grid is destroyed, then messages are pumped, so nothing from it is left queued for
        // the next test.
        grid.reset();
        Pump();
    }
    // Returns a cell's centre in screen coordinates. A cell at {70,20,140,40} gives client
    // (105,30), which is then offset by the window's position.
    POINT Screen(int row, int column) {
        Rect r;
        EXPECT_TRUE(grid->GetCellRect(row, column, r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(window, &p);
        return p;
    }
    void ClickAt(POINT screen) {
        MoveMouse(screen);
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MouseButton(MOUSEEVENTF_LEFTUP);
        Pump();
    }
    // The tests treat the child with id 8 as the in-place editor.
    HWND Editor() { return GetDlgItem(window, 8); }

    std::unique_ptr<CGridCtrl> grid;
    HWND window = nullptr;
};

// Hovering over text wider than its column shows the tip, which takes the mouse capture. A key
// press must hide the tip, release the capture and still move the focus from (4,2) to (5,2).
TEST_F(RealInput, AKeyHidesTheTitleTipAndReachesTheGrid) {
    grid->SetItemText(5, 2, "a text far too long for the width of its column, shown whole by the tip");
    ClickAt(Screen(4, 2));
    ASSERT_EQ(grid->GetFocusCell(), (CellId{4, 2}));
    MoveMouse(Screen(5, 2));
    HWND tip = FindWindowA("ZTitleTip", nullptr);
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(IsWindowVisible(tip));
    ASSERT_EQ(GetCapture(), tip);
    Press(VK_DOWN);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_NE(GetCapture(), tip) << "the tip let the capture go";
    EXPECT_EQ(grid->GetFocusCell(), (CellId{5, 2})) << "the key reached the grid";
}

// Page Down moves the focus down by the rows that scrolled, staying in the same column. Page Up
// must undo this exactly, returning to (2,1) with the scroll at zero.
TEST_F(RealInput, PageDownAndPageUpMoveTheFocusByWhatScrolled) {
    ClickAt(Screen(2, 1));
    ASSERT_EQ(grid->GetFocusCell(), (CellId{2, 1}));
    Press(VK_NEXT);
    const CellId down = grid->GetFocusCell();
    EXPECT_GT(down.row, 2);
    EXPECT_EQ(down.column, 1);
    EXPECT_GT(grid->GetScrollPos(Axis::kVertical), 0);
    Press(VK_PRIOR);
    EXPECT_EQ(grid->GetFocusCell(), (CellId{2, 1}));
    EXPECT_EQ(grid->GetScrollPos(Axis::kVertical), 0);
}

TEST_F(RealInput, AnInputMethodCharacterOpensTheEditorWithIt) {
    ClickAt(Screen(3, 3));
    // An input method delivers its characters through the queue.
    PostMessageA(window, WM_IME_CHAR, 0xE9, 1);
    Pump();
    HWND editor = Editor();
    ASSERT_NE(editor, nullptr);
    char text[32] = {};
    GetWindowTextA(editor, text, sizeof text);
    EXPECT_STREQ(text, "\xE9");
    // Return ends editing and stores the editor's text in the cell.
    Press(VK_RETURN);
    EXPECT_EQ(grid->GetItemText(3, 3), "\xE9");
}

// The button goes down on (2,1) and the drag reaches (3,2) without a release.
TEST_F(RealInput, LosingTheCaptureWhileSelectingEndsTheSelecting) {
    MoveMouse(Screen(2, 1));
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    Pump();
    MoveMouse(Screen(3, 2));
    EXPECT_EQ(grid->GetSelectedRange(), (CellRange{2, 1, 3, 2}));
    // Another window takes the mouse; the release goes to it.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 400, 10, 10, Owner(), nullptr, nullptr,
                                 nullptr);
    // Taking the capture sends WM_CAPTURECHANGED to the grid, which must drop its selecting mode,
    // since the release it waits for never arrives.
    SetCapture(other);
    MouseButton(MOUSEEVENTF_LEFTUP);
    Pump();
    ReleaseCapture();
    DestroyWindow(other);
    EXPECT_EQ(grid->GetMouseMode(), MouseMode::kNothing);
    // Moving on without a button selects nothing more.
    MoveMouse(Screen(6, 4));
    EXPECT_EQ(grid->GetSelectedRange(), (CellRange{2, 1, 3, 2}));
}

TEST_F(RealInput, CutAndDeleteFromTheKeyboard) {
    ClickAt(Screen(2, 1));
    // Shift stays down across both arrows, extending the selection from the focus (2,1) to (3,2).
    SendKey(VK_SHIFT, false);
    Press(VK_DOWN);
    Press(VK_RIGHT);
    SendKey(VK_SHIFT, true);
    Pump();
    ASSERT_EQ(grid->GetSelectedRange(), (CellRange{2, 1, 3, 2}));
    PressWithControl('X');
    std::string clip;
    ASSERT_TRUE(win::ReadClipboardText(clip));
    // Columns are separated by a tab and rows by CR LF, with no line break after the last row.
    EXPECT_EQ(clip, "r2c1\tr2c2\r\nr3c1\tr3c2");
    EXPECT_EQ(grid->GetItemText(2, 1), "");
    EXPECT_EQ(grid->GetItemText(3, 2), "");

    ClickAt(Screen(5, 3));
    Press(VK_DELETE);
    EXPECT_EQ(grid->GetItemText(5, 3), "");
    // Delete clears only the focus cell and leaves its neighbour untouched.
    EXPECT_EQ(grid->GetItemText(5, 2), "r5c2");
}

TEST_F(RealInput, DoubleClickingAColumnBorderAutoSizesTheColumn) {
    grid->SetItemText(6, 2, "a much longer text than the column shows");
    Rect heading;
    ASSERT_TRUE(grid->GetCellRect(0, 2, heading));
    const std::int32_t before = grid->GetColumnWidth(2);
    // The heading cell's right edge is the divider between columns 2 and 3.
    POINT border{heading.right, (heading.top + heading.bottom) / 2};
    ClientToScreen(window, &border);
    MoveMouse(border);
    // The border must be recognised before clicking, otherwise the clicks would select cells
    // instead.
    ASSERT_EQ(grid->GetMouseMode(), MouseMode::kOverColumnDivide);
    // Both down/up pairs are queued before any pump, so they fall within the double-click time and
    // are read as one double click.
    for (int i = 0; i < 2; ++i) {
        MouseButton(MOUSEEVENTF_LEFTDOWN);
        MouseButton(MOUSEEVENTF_LEFTUP);
    }
    Pump();
    EXPECT_GT(grid->GetColumnWidth(2), before);
}

}  // namespace
}  // namespace zandor::grid
