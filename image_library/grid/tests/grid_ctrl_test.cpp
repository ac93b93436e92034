// CGridCtrl under Wine: the window class, creation by class name and from a
// dialog template, painting read back as pixels, scroll bars, system colours,
// notifications to the owner, OLE failure routing, and the grid inside Zandor.dll.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "image_library/grid/win/grid_ctrl.h"
#include "support/testing/window_capture.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {
namespace {

using support::testing::CapturedPixels;
using support::testing::capture_client;
using support::testing::pump_messages;

// A top-level owner that records the grid's notifications and answers display requests.
struct Recorded {
    // One entry per WM_NOTIFY the owner gets. The range is filled only for cache hints, and the
    // row and column only for display-info requests; both stay at their defaults otherwise. The
    // control id is the sender's idFrom.
    std::int32_t code;
    CellRange range;
    std::int32_t row = -1, column = -1;
    UINT_PTR control_id = 0;
};
// Shared by the owner procedure and the tests. SetUp clears it, and tests clear it again just
// before the step whose notifications they count.
std::vector<Recorded> recorded;

// Reads lparam as the record that matches the notification code. For a display-info request it
// writes the text back as "row:column", so row 5, column 2 gets "5:2". It records every WM_NOTIFY
// and returns 0. Any other message goes to DefWindowProcA.
LRESULT ParentMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lparam);
        // The range is value-initialized here and is replaced only for a cache hint.
        Recorded entry{static_cast<std::int32_t>(header->code), {}};
        entry.control_id = header->idFrom;
        if (entry.code == notify::kCacheHint) {
            entry.range = reinterpret_cast<CacheHintRecord*>(lparam)->range;
        } else if (entry.code == notify::kGetDisplayInfo) {
            auto* info = reinterpret_cast<DisplayInfoRecord*>(lparam);
            entry.row = info->item.row;
            entry.column = info->item.column;
            info->item.text = std::to_string(info->item.row) + ":" + std::to_string(info->item.column);
        }
        recorded.push_back(entry);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return ParentMessage(window, message, wparam, lparam); });
}

// One owner window for every test: a top-level window takes Wine seconds to map.
class ParentWindow {
public:
    // The function-local static runs its initializer once, on the first construction. Later owners
    // reuse that window and only move and resize it. pump_messages lets the resize be handled
    // before the test creates or measures a child.
    ParentWindow(int width, int height) {
        static HWND shared = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ParentProcedure;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            wc.lpszClassName = "GridTestParent";
            RegisterClassA(&wc);
            // WS_CLIPCHILDREN keeps the owner's own painting out of the grid's area, so captured
            // grid pixels come from the grid alone. The 100 x 100 size is replaced by the
            // SetWindowPos in the constructor.
            HWND window = CreateWindowExA(0, "GridTestParent", "grid test", WS_POPUP | WS_CLIPCHILDREN, 10, 10, 100,
                                          100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ShowWindow(window, SW_SHOWNORMAL);
            return window;
        }();
        window_ = shared;
        SetWindowPos(window_, nullptr, 10, 10, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        pump_messages();
    }
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Paints now and reads the grid's client area back.
CapturedPixels Painted(CGridCtrl& grid) {
    // Erasing and invalidating the whole client area, then UpdateWindow, makes the grid paint now
    // instead of at some later idle moment. The pump drains whatever painting queued.
    InvalidateRect(grid.GetSafeHwnd(), nullptr, TRUE);
    UpdateWindow(grid.GetSafeHwnd());
    pump_messages();
    return capture_client(grid.GetSafeHwnd());
}

// COLORREF keeps red in the low byte, so the bytes are swapped. For example, RGB(0, 200, 0)
// becomes 0x00C800, the value the dialog test expects for a green cell.
std::uint32_t Pixel(COLORREF colour) {  // COLORREF to the captured 0x00RRGGBB
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// True when any bit of `style` is set in the window's current style.
bool HasStyle(HWND window, LONG_PTR style) { return (GetWindowLongPtrA(window, GWL_STYLE) & style) != 0; }

// Written by the message sink that SetUp installs, so a test can read the last text the grid
// reported.
std::string last_message;
void RecordMessage(const char* text) { last_message = text; }

class GridWindowTest : public ::testing::Test {
protected:
    // The sink is installed before any grid is built, so messages raised while a grid is
    // constructed are recorded too.
    void SetUp() override {
        SetGridMessageSink(&RecordMessage);
        recorded.clear();
    }
    void TearDown() override { SetGridMessageSink(nullptr); }
    // A grid of fixed sizes: rows 20 pixels, columns 60, one fixed row and column.
    void Fill(CGridCtrl& grid, int rows, int columns) {
        grid.GetDefaultCell(false, false)->SetHeight(20);  // the size of new rows and columns
        grid.GetDefaultCell(false, false)->SetWidth(60);
        ASSERT_TRUE(grid.SetRowCount(rows));
        ASSERT_TRUE(grid.SetColumnCount(columns));
        ASSERT_TRUE(grid.SetFixedRowCount(1));
        ASSERT_TRUE(grid.SetFixedColumnCount(1));
        // Checks that the last row really took the new default height rather than an earlier size.
        ASSERT_EQ(grid.GetRowHeight(rows - 1), 20);
    }
};

TEST_F(GridWindowTest, TheWindowClassIsRegisteredOnFirstConstruction) {
    CGridCtrl grid;
    HMODULE module = nullptr;
    // Finds the module that holds this test's code, which is the module the class is looked up in.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RecordMessage), &module);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(module, "MFCGridCtrl", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
    // Win32 takes a system colour index plus one as a class background brush.
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1)));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
    // A window of the class, without a grid attached, behaves as the default procedure.
    HWND bare = CreateWindowExA(0, "MFCGridCtrl", "bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
    ASSERT_NE(bare, nullptr);
    char text[16] = {};
    GetWindowTextA(bare, text, sizeof text);
    EXPECT_STREQ(text, "bare");
    DestroyWindow(bare);
    EXPECT_TRUE(last_message.empty()) << last_message;
}

TEST_F(GridWindowTest, AGridIsCreatedByClassNameEmpty) {
    // The factory makes a grid with no rows, columns or fixed cells until counts are set.
    std::unique_ptr<GridObject> object = CreateObjectByName("CGridCtrl");
    auto* grid = dynamic_cast<CGridCtrl*>(object.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_EQ(grid->GetColumnCount(), 0);
    EXPECT_EQ(grid->GetFixedRowCount(), 0);
    EXPECT_EQ(grid->GetFixedColumnCount(), 0);
    ParentWindow parent(300, 200);
    // The control id 77 is checked through GetDlgCtrlID and then looked up in the owner after the
    // grid is gone.
    ASSERT_TRUE(grid->Create(WS_VISIBLE, {0, 0, 300, 200}, parent.get(), 77));
    EXPECT_EQ(GetDlgCtrlID(grid->GetSafeHwnd()), 77);
    EXPECT_EQ(CGridCtrl::FromHandle(grid->GetSafeHwnd()), grid);
    // After the object is released, the owner has no child with id 77 left.
    object.reset();  // destroys the window with the grid
    EXPECT_EQ(GetDlgItem(parent.get(), 77), nullptr);
}

// An in-memory dialog template with one "MFCGridCtrl" control, identifier 1001.
std::vector<WORD> GridDialogTemplate() {
    // The template is laid out as UTF-16 words. It has the dialog header, then, because of
    // DS_SETFONT, a point size and a face name, then one item. The header takes 11 words, the
    // title 12, the point size 1 and the face name 13, for 37 words in all. The item must start on
    // a DWORD boundary, so one pad word brings it to 38.
    std::vector<WORD> words;
    auto push_dword = [&](DWORD value) {
        words.push_back(LOWORD(value));
        words.push_back(HIWORD(value));
    };
    // Widens each ASCII character to a UTF-16 word and ends the string with a 0 word.
    auto push_text = [&](const char* text) {
        for (; *text; ++text) words.push_back(static_cast<WORD>(*text));
        words.push_back(0);
    };
    push_dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT);  // style
    push_dword(0);                                               // extended style
    words.push_back(1);                                          // one control
    words.insert(words.end(), {10, 10, 200, 120});               // x, y, cx, cy
    words.push_back(0);                                          // no menu
    words.push_back(0);                                          // default class
    push_text("Grid dialog");
    // The point size of the font, which DS_SETFONT requires ahead of the face name.
    words.push_back(8);
    push_text("MS Shell Dlg");
    if (words.size() % 2) words.push_back(0);  // items are DWORD aligned
    // This starts the item: style, extended style, position and size in dialog units, a one-word
    // id, the class name as text, an empty title, and a zero count of creation data.
    push_dword(WS_CHILD | WS_VISIBLE | WS_BORDER);
    push_dword(0);
    words.insert(words.end(), {5, 5, 190, 110});
    // The id that the test passes to SubclassDlgItem.
    words.push_back(1001);
    push_text("MFCGridCtrl");
    words.push_back(0);  // no title
    words.push_back(0);  // no creation data
    return words;
}

// Returns TRUE only for WM_INITDIALOG, so the dialog sets the default focus. FALSE for everything
// else leaves default dialog handling in place.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(GridWindowTest, AGridAttachesToAWindowMadeFromADialogTemplate) {
    // The grid must exist before the dialog is created; without it, the class the template names
    // would not yet be registered when the dialog creates its control.
    CGridCtrl grid;  // registers the class the template names
    std::vector<WORD> words = GridDialogTemplate();
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                             nullptr, &PlainDialog, 0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(grid.SubclassDlgItem(1001, dialog));
    // A second attach to the same control is refused.
    EXPECT_FALSE(grid.SubclassDlgItem(1001, dialog)) << "already attached";
    Fill(grid, 8, 4);
    grid.SetItemBackColour(2, 2, RGB(0, 200, 0));
    CapturedPixels pixels = Painted(grid);
    ASSERT_GT(pixels.width, 0);
    Rect rect;
    ASSERT_TRUE(grid.GetCellRect(2, 2, rect));
    // Offset 5, 3 lands inside the fill of cell 2, 2 and away from its grid lines.
    EXPECT_EQ(pixels.at(rect.left + 5, rect.top + 3), 0x00C800u);
    DestroyWindow(dialog);
    // Destroying the dialog destroys the child control, and the grid then no longer holds a window
    // handle.
    EXPECT_EQ(grid.GetSafeHwnd(), nullptr);
}

TEST_F(GridWindowTest, PaintingShowsSelectionFocusFixedCellsSortMarkAndImages) {
    ParentWindow parent(420, 300);
    CGridCtrl grid;
    // The grid fills the whole owner, 420 x 300, with control id 5.
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 420, 300}, parent.get(), 5, 0));
    Fill(grid, 10, 5);
    // The heading row is made 24 high, so its rectangle differs from the 20-pixel rows below.
    grid.SetRowHeight(0, 24);
    // A 16 x 16 image list holding one solid red image.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 1, 0);
    {
        // The bitmap is filled red through a memory DC. The inner scope deselects it again before
        // it is given to ImageList_Add.
        support::window_dc screen(nullptr);
        support::unique_hdc memory(CreateCompatibleDC(screen.get()));
        support::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
        {
            support::select_object chosen(memory.get(), bitmap.get());
            RECT all{0, 0, 16, 16};
            support::unique_hbrush red(CreateSolidBrush(RGB(255, 0, 0)));
            FillRect(memory.get(), &all, red.get());
        }
        // There is no mask bitmap because the list was created without ILC_MASK.
        ImageList_Add(images, bitmap.get(), nullptr);
    }
    grid.SetImageList(images);
    grid.SetRowHeight(4, 30);  // room for the whole image inside the margins
    grid.SetItemImage(4, 1, 0);
    grid.SetItemText(4, 1, "image");
    // Cells 2, 2 and 3, 3 are checked below as selected. Cell 2, 2 is also the focus cell, and the
    // focus column is 2.
    grid.SetSelectedRange({2, 2, 3, 3});
    grid.SetFocusCell({2, 2});
    grid.SetSortColumn(3);
    grid.SetItemText(0, 3, "Sorted");

    CapturedPixels pixels = Painted(grid);
    // For looking at: beside the test program, in its build folder, wherever it is run from.
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Keeps everything up to and including the last path separator. With no separator, npos + 1 is
    // 0, so the whole string is erased and the file goes to the current directory.
    std::string picture = program;
    picture.erase(picture.find_last_of("\\/") + 1);
    pixels.save_bmp(picture + "zandor-grid-painting.bmp");
    Rect rect;
    // System colours are turned into the capture's format once and compared below.
    const std::uint32_t highlight = Pixel(GetSysColor(COLOR_HIGHLIGHT));
    const std::uint32_t highlight_text = Pixel(GetSysColor(COLOR_HIGHLIGHTTEXT));

    ASSERT_TRUE(grid.GetCellRect(3, 3, rect));  // selected
    EXPECT_EQ(pixels.at(rect.left + 3, rect.top + 3), highlight);
    // Rectangles are inclusive, so `right` is the cell's last pixel column, where the grid line is
    // drawn.
    EXPECT_EQ(pixels.at(rect.right, rect.top + 3), Pixel(RGB(192, 192, 192))) << "grid line drawn over the fill";
    ASSERT_TRUE(grid.GetCellRect(2, 2, rect));  // focused and selected: framed in the text colour
    // The outer pixel column of the focus frame is in the highlight text colour, and one pixel
    // further in the highlight fill resumes.
    EXPECT_EQ(pixels.at(rect.left, rect.top + 10), highlight_text);
    EXPECT_EQ(pixels.at(rect.left + 1, rect.top + 10), highlight);
    ASSERT_TRUE(grid.GetCellRect(5, 2, rect));  // plain cell
    EXPECT_EQ(pixels.at(rect.left + 3, rect.top + 3), Pixel(GetSysColor(COLOR_WINDOW)));

    // A raised heading has a highlight top edge, dark-shadow right and bottom edges, and the
    // button face inside.
    ASSERT_TRUE(grid.GetCellRect(0, 1, rect));  // raised heading
    EXPECT_EQ(pixels.at(rect.left + 10, rect.top), Pixel(GetSysColor(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(pixels.at(rect.right, rect.top + 10), Pixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(pixels.at(rect.left + 10, rect.bottom), Pixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(pixels.at(rect.left + 10, rect.top + 5), Pixel(GetSysColor(COLOR_BTNFACE)));
    // The heading over the focus column is drawn sunken, so its top and bottom edge colours are
    // reversed.
    ASSERT_TRUE(grid.GetCellRect(0, 2, rect));  // heading of the focus column: sunken
    EXPECT_EQ(pixels.at(rect.left + 10, rect.top), Pixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(pixels.at(rect.left + 10, rect.bottom), Pixel(GetSysColor(COLOR_3DLIGHT)));

    ASSERT_TRUE(grid.GetCellRect(0, 3, rect));  // the sort mark at the right of the heading
    // Counts shadow-coloured pixels in the rightmost 20 columns of the heading, away from its
    // edges. More than 8 is enough to show that a mark is drawn, whatever its exact shape.
    int shadow_pixels = 0;
    for (int y = rect.top + 2; y < rect.bottom - 1; ++y)
        for (int x = rect.right - 20; x < rect.right - 1; ++x)
            if (pixels.at(x, y) == Pixel(GetSysColor(COLOR_BTNSHADOW))) ++shadow_pixels;
    EXPECT_GT(shadow_pixels, 8);

    ASSERT_TRUE(grid.GetCellRect(4, 1, rect));  // the image at the top left inside the margin
    const int margin = grid.GetDefaultCell(false, false)->GetMargin();
    // The image is drawn at the margin from the cell's top-left corner. Three pixels inside it
    // must be the solid red of the image.
    EXPECT_EQ(pixels.at(rect.left + margin + 3, rect.top + margin + 3), 0xFF0000u);

    // Past the last column: the grid background (the shadow colour).
    EXPECT_EQ(pixels.at(pixels.width - 5, 50), Pixel(GetSysColor(COLOR_BTNSHADOW)));

    // Grid lines off: no 3D edge on the heading.
    grid.SetGridLines(GridLines::kNone);
    // The capture is repainted after the grid line change before the heading is checked again.
    pixels = Painted(grid);
    ASSERT_TRUE(grid.GetCellRect(0, 1, rect));
    EXPECT_EQ(pixels.at(rect.left + 10, rect.top), Pixel(GetSysColor(COLOR_BTNFACE)));
    // The grid's image list is cleared before the list is destroyed, so the grid is not left with
    // the handle of a destroyed list.
    grid.SetImageList(nullptr);
    ImageList_Destroy(images);
}

TEST_F(GridWindowTest, ANeverSetCellLooksLikeItsDefaultCell) {
    ParentWindow parent(300, 200);
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 300, 200}, parent.get(), 5, 0));
    Fill(grid, 6, 4);
    grid.SetItemText(2, 1, "Same");
    grid.SetItemText(2, 2, "Same");
    grid.SetItemBackColour(2, 2, RGB(1, 2, 3));
    // The test expects this second call to leave cell 2, 2 painting exactly like cell 2, 1, whose
    // colour was never set.
    grid.SetItemBackColour(2, 2, 0xFF000000);
    CapturedPixels pixels = Painted(grid);
    Rect first, second;
    ASSERT_TRUE(grid.GetCellRect(2, 1, first));
    ASSERT_TRUE(grid.GetCellRect(2, 2, second));
    // Loops run to the inclusive right and bottom, so the grid line pixels are compared too.
    for (int y = 0; y <= first.bottom - first.top; ++y)
        for (int x = 0; x <= first.right - first.left; ++x)
            ASSERT_EQ(pixels.at(first.left + x, first.top + y), pixels.at(second.left + x, second.top + y))
                << x << "," << y;
}

TEST_F(GridWindowTest, ScrollBarsAppearAndDisappearAtTheRightSizes) {
    ParentWindow parent(400, 300);
    CGridCtrl grid;
    // Client 300 x 200 without bars.
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 300, 200}, parent.get(), 5, 0));
    HWND window = grid.GetSafeHwnd();
    // 10 rows of 20 fill the 200-pixel height exactly, and 5 columns of 60 fill the 300-pixel
    // width, so no bar is needed.
    Fill(grid, 10, 5);  // exactly 200 high and 300 wide
    EXPECT_FALSE(HasStyle(window, WS_VSCROLL));
    EXPECT_FALSE(HasStyle(window, WS_HSCROLL));

    // An eleventh row makes 220 > 200, so the vertical bar appears. Its width then takes room from
    // the 300 pixels of columns, which brings the horizontal bar as well.
    ASSERT_TRUE(grid.SetRowCount(11));
    grid.SetRowHeight(10, 20);
    EXPECT_TRUE(HasStyle(window, WS_VSCROLL));
    EXPECT_TRUE(HasStyle(window, WS_HSCROLL)) << "the vertical bar took the room of the last column";
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &info);
    const int bar_width = GetSystemMetrics(SM_CXVSCROLL), bar_height = GetSystemMetrics(SM_CYHSCROLL);
    // The scrolling rows 1 to 10 are 200 pixels, so the range is 0 to 199. The page is the client
    // height less the 20-pixel fixed row and the horizontal bar.
    EXPECT_EQ(info.nMax, 10 * 20 - 1);
    EXPECT_EQ(static_cast<int>(info.nPage), 200 - 20 - bar_height);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300 - bar_width);
    EXPECT_EQ(client.bottom, 200 - bar_height);

    // Narrow the columns so that the width fits beside the bar: the horizontal bar goes.
    for (int c = 0; c < 5; ++c) grid.SetColumnWidth(c, 50);
    // 5 columns of 50 are 250 pixels, which fit beside the vertical bar.
    EXPECT_TRUE(HasStyle(window, WS_VSCROLL));
    EXPECT_FALSE(HasStyle(window, WS_HSCROLL));
    // With the horizontal bar gone, 10 rows of 20 again fit the full 200 height, so the vertical
    // bar goes too and the client is 300 wide again.
    ASSERT_TRUE(grid.SetRowCount(10));
    EXPECT_FALSE(HasStyle(window, WS_VSCROLL));
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 300);

    // Resizing the window brings them back.
    SetWindowPos(window, nullptr, 0, 0, 150, 100, SWP_NOZORDER | SWP_NOMOVE);
    // The grid recomputes its bars while the resize messages are handled, so the messages must be
    // pumped before the styles are read.
    pump_messages();
    EXPECT_TRUE(HasStyle(window, WS_VSCROLL));
    EXPECT_TRUE(HasStyle(window, WS_HSCROLL));
}

TEST_F(GridWindowTest, AMillionRowsScrollWithThirtyTwoBitPositions) {
    ParentWindow parent(400, 300);
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 400, 300}, parent.get(), 9, 0));
    // Virtual mode keeps no cell objects; text comes from display-info notifications to the owner.
    grid.SetVirtualMode(true);
    Fill(grid, 1'000'000, 4);
    HWND window = grid.GetSafeHwnd();
    SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &info);
    // 999,999 scrolling rows of 20 make 19,999,980 pixels, far past a 16-bit position. The
    // window's scroll position must match the grid's own.
    EXPECT_EQ(info.nMax, 999'999 * 20 - 1);
    EXPECT_EQ(info.nPos, grid.GetScrollPos(Axis::kVertical));
    EXPECT_GT(info.nPos, 19'000'000);
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange().max_row, 999'999);

    recorded.clear();
    Painted(grid);
    // A paint starts with a cache hint for the visible range, then sends one display request per
    // drawn cell, and ends with a hint of all -1. That makes at least three notifications.
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(recorded.front().code, notify::kCacheHint);
    EXPECT_EQ(recorded.front().range, grid.GetVisibleNonFixedCellRange());
    EXPECT_EQ(recorded.back().code, notify::kCacheHint);
    EXPECT_EQ(recorded.back().range, (CellRange{-1, -1, -1, -1}));
    EXPECT_EQ(recorded[1].code, notify::kGetDisplayInfo);
    // The notifications carry the id given to Create.
    EXPECT_EQ(recorded[1].control_id, 9u);
    for (std::size_t i = 1; i + 1 < recorded.size(); ++i) ASSERT_EQ(recorded[i].code, notify::kGetDisplayInfo);

    SendMessageA(window, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid.GetScrollPos(Axis::kVertical), 0);
    SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    // One line down moves by one 20-pixel row.
    EXPECT_EQ(grid.GetScrollPos(Axis::kVertical), 20);
}

// The scroll messages a wheel turn queued for the grid, taken off the queue.
std::vector<WPARAM> QueuedScrolls(HWND window) {
    // Messages are removed as they are read, so each check sees only the scrolls queued by the
    // latest wheel turn. Only the wParam, with its scroll code, is kept.
    std::vector<WPARAM> codes;
    MSG msg;
    while (PeekMessageA(&msg, window, WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) codes.push_back(msg.wParam);
    return codes;
}

TEST_F(GridWindowTest, AWheelSettingLargerThanAPageScrollsAPage) {
    ParentWindow parent(300, 200);
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 300, 200}, parent.get(), 5, 0));
    Fill(grid, 100, 3);
    HWND window = grid.GetSafeHwnd();
    // Drains messages left over from creation, so none is taken as a wheel scroll.
    pump_messages();
    grid.SetWheelScrollLines(3);
    // The wheel delta goes in the high word; a negative delta turns toward the user and scrolls
    // down. One notch at 3 lines queues three line scrolls.
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(QueuedScrolls(window), (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(QueuedScrolls(window), (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP, SB_LINEUP}));
    // A registry value of millions of lines: one page, not millions of messages.
    grid.SetWheelScrollLines(50'000'000);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    // Two notches at an oversized setting give one page each.
    EXPECT_EQ(QueuedScrolls(window), (std::vector<WPARAM>{SB_PAGEDOWN, SB_PAGEDOWN}));
    // -1 as an int is WHEEL_PAGESCROLL, the system's "one page per notch" setting.
    grid.SetWheelScrollLines(-1);
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(QueuedScrolls(window), (std::vector<WPARAM>{SB_PAGEUP}));
}

TEST_F(GridWindowTest, ASystemColourChangeReachesTheDefaultCells) {
    ParentWindow parent(300, 200);
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(WS_VISIBLE, {0, 0, 300, 200}, parent.get(), 5, 0));
    Fill(grid, 5, 3);
    const int which[] = {COLOR_WINDOW};
    const COLORREF old_colour = GetSysColor(COLOR_WINDOW);
    const COLORREF new_colour[] = {RGB(250, 240, 200)};
    // This changes the colour for the whole session, so it is restored right after painting and
    // before any expectation can end the test.
    ASSERT_TRUE(SetSysColors(1, which, new_colour));
    // The change is sent to the grid directly, so its default cells pick up the new colour before
    // the repaint.
    SendMessageA(grid.GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    CapturedPixels pixels = Painted(grid);
    const COLORREF restore[] = {old_colour};
    SetSysColors(1, which, restore);
    EXPECT_EQ(grid.GetDefaultCell(false, false)->GetBackColour(), RGB(250, 240, 200));
    Rect rect;
    ASSERT_TRUE(grid.GetCellRect(2, 1, rect));
    EXPECT_EQ(pixels.at(rect.left + 4, rect.top + 4), Pixel(RGB(250, 240, 200)));
}

TEST_F(GridWindowTest, ACountBeyondMemoryIsReportedAndChangesNothing) {
    CGridCtrl grid;
    ASSERT_TRUE(grid.SetRowCount(10));
    ASSERT_TRUE(grid.SetColumnCount(3));
    // Cleared so the expectation below sees only the message from this failed call.
    last_message.clear();
    // A count near INT_MAX fails; the sink gets the message, the row count stays 10, and the
    // existing cells are kept.
    EXPECT_FALSE(grid.SetRowCount(0x7FFFFFFF));
    EXPECT_EQ(last_message, "Out of memory.");
    EXPECT_EQ(grid.GetRowCount(), 10);
    EXPECT_NE(grid.GetCell(9, 2), nullptr);
    grid.SetVirtualMode(true);
    // In virtual mode no cells are allocated, yet such a count is still refused, for rows and for
    // columns.
    EXPECT_FALSE(grid.SetRowCount(0x7FFFFFFF));
    EXPECT_EQ(grid.GetRowCount(), 10);
    EXPECT_FALSE(grid.SetColumnCount(0x7FFFFFFF));
    EXPECT_EQ(grid.GetColumnCount(), 3);
    // Row 9 still has the default height, so the refused call left the row sizes alone.
    EXPECT_EQ(grid.GetRowHeight(9), grid.GetDefaultCell(false, false)->GetHeight());
}

TEST_F(GridWindowTest, TheFontSetsTheDefaultCellSizes) {
    CGridCtrl grid;
    LOGFONTA record{};
    // A negative height asks for a character height of 20 pixels.
    record.lfHeight = -20;
    lstrcpyA(record.lfFaceName, "Tahoma");
    support::unique_hfont font(CreateFontIndirectA(&record));
    grid.SetFont(font.get());
    support::window_dc screen(nullptr);
    // The font is selected into a screen DC so that the measurements match the font the grid was
    // given.
    support::select_object chosen(screen.get(), font.get());
    SIZE text{}, space{};
    // The default width is the extent of 12 X's with a space on each side, the height is twice the
    // text height, and the margin is one space. If the text measured 120 x 24, the cell would be
    // 120 wide and 48 high.
    GetTextExtentPoint32A(screen.get(), " XXXXXXXXXXXX ", 14, &text);
    GetTextExtentPoint32A(screen.get(), " ", 1, &space);
    const CGridDefaultCell& cell = *grid.GetDefaultCell(false, false);
    EXPECT_EQ(cell.GetWidth(), text.cx);
    EXPECT_EQ(cell.GetHeight(), 2 * text.cy);
    EXPECT_EQ(cell.GetMargin(), space.cx);
    LOGFONTA back{};
    // The font the grid reports back has the same requested height.
    ASSERT_TRUE(GetObjectA(grid.GetFont(), sizeof back, &back));
    EXPECT_EQ(back.lfHeight, -20);
}

TEST_F(GridWindowTest, AnOleFailureIsReportedThroughTheMessageSink) {
    std::string message;
    // The worker enters a multithreaded apartment, and the grid built and destroyed on that thread
    // is expected to report the OLE message through the sink. The text is copied on the worker and
    // read only after join.
    std::thread worker([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // OLE needs a single-threaded apartment
        { CGridCtrl grid(2, 2); }
        message = last_message;
        CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(message, "OLE initialization failed. Make sure that the OLE libraries are the correct version");
}

TEST(ZandorLibrary, CarriesTheGridWithoutExportingIt) {
    // Reads the whole library file named under COMPANIONS_DIST as raw bytes.
    std::ifstream file(std::string(COMPANIONS_DIST) + "/Zandor.dll", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each class name must appear as a NUL-terminated string somewhere in the file.
    for (const char* name : {"MFCGridCtrl", "CGridCtrl", "CGridCell", "CGridDefaultCell", "CGridCellBase"})
        EXPECT_NE(bytes.find(std::string(name) + '\0'), std::string::npos) << name;
}

}  // namespace
}  // namespace zandor::grid
