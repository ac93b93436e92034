// What a program embedding the grid builds on: a virtual grid's owner learns
// the edited text, and a class derived from CGridCtrl sees its overrides
// called from the window's own message handling (clicks in the fixed cells,
// the edit protocol, select all, copy, the printing steps, the drag image).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/tests/win/metafile_text.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/tests/win/message_pump.h"
#include "image_library/grid/tests/win/owner_window.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {
namespace {

// The owner of a virtual grid: it keeps the texts, answers -150 from them and
// takes (or refuses) the text of -106.
struct VirtualOwner {
    // Texts per (row, column). A cell missing from the map is answered with a generated text, so
    // row 3 column 2 reads "v3.2" until an edit is stored.
    std::map<std::pair<int, int>, std::string> texts;
    // Every text the end-of-edit notification carried, in arrival order, whether it was stored or
    // not.
    std::vector<std::string> received;
    // The value returned for the end-of-edit notification. A negative value also keeps the typed
    // text out of texts.
    LRESULT answer = 0;
};
// The window procedure reads and writes only this global, so it must be reset before the owner
// window is created.
VirtualOwner virtual_owner;

// Both grid notifications arrive as WM_NOTIFY. The header code is compared as a signed 32-bit
// value against the grid's notify constants, and the same lparam is viewed as a DisplayInfoRecord
// only inside the two branches.
LRESULT VirtualOwnerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        const auto code = static_cast<std::int32_t>(header->code);
        auto* record = reinterpret_cast<DisplayInfoRecord*>(lparam);
        if (code == notify::kGetDisplayInfo) {
            // Display request: the grid takes whatever text is left in item.text, either the
            // stored one or the generated fallback.
            auto found = virtual_owner.texts.find({record->item.row, record->item.column});
            record->item.text = found != virtual_owner.texts.end()
                                    ? found->second
                                    : "v" + std::to_string(record->item.row) + "." + std::to_string(record->item.column);
            return 0;
        }
        // The text is recorded before the answer is checked, so refused edits show up in received
        // too. It is stored only for a zero or positive answer, which makes later display requests
        // return it.
        if (code == notify::kEndLabelEdit) {
            virtual_owner.received.push_back(record->item.text);
            if (virtual_owner.answer >= 0) virtual_owner.texts[{record->item.row, record->item.column}] = record->item.text;
            return virtual_owner.answer;
        }
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK VirtualOwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return VirtualOwnerMessage(window, message, wparam, lparam); });
}

// The owner is brought to the foreground so that the focus the tests later give the grid window
// takes effect.
HWND MakeOwner(const char* class_name, WNDPROC procedure) {
    HWND window = ShowOwnerWindow(class_name, "Grid owner", procedure, RECT{60, 60, 620, 480});
    SetForegroundWindow(window);
    return window;
}

// The in-place editor is the grid's child with control id 8. Null means no editor is open.
HWND Editor(HWND grid) { return GetDlgItem(grid, 8); }

// The first character goes to the grid, which opens the editor with it. The rest go straight to
// the editor, and Return ends the edit. For "typed", 't' opens the editor and "yped" follows. The
// text must not be empty, because text[0] is always sent.
void TypeInto(HWND grid, const char* text) {
    // The cast keeps characters above 127 from becoming negative WPARAM values.
    SendMessageA(grid, WM_CHAR, static_cast<unsigned char>(text[0]), 0);
    // The editor window must exist before it is looked up.
    PumpMessages();
    HWND editor = Editor(grid);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
    ASSERT_NE(editor, nullptr);
    for (const char* c = text + 1; *c; ++c) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(*c), 0);
    SendMessageA(editor, WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
}

// Each test starts with an empty map, no received texts and an answer of zero, because the owner's
// procedure keeps its state in this global.
TEST(VirtualGridEdit, TheOwnerReceivesTheTypedTextAndANoKeepsItsOwn) {
    virtual_owner = {};
    HWND owner = MakeOwner("VirtualGridOwner", VirtualOwnerProcedure);
    {
        CGridCtrl grid;
        // In virtual mode the grid's texts come from the owner's display answers, so GetItemText
        // reflects the owner's map.
        grid.SetVirtualMode(true);
        grid.SetRowCount(1000);
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        ASSERT_TRUE(grid.Create(WS_VISIBLE, RECT{0, 0, 500, 380}, owner, 5));
        HWND window = grid.GetSafeHwnd();
        SetFocus(window);
        // Row 3 lies below the single fixed row, so typing at this cell starts an edit.
        grid.SetFocusCell({3, 2});
        PumpMessages();

        TypeInto(window, "typed");
        EXPECT_EQ(virtual_owner.received, (std::vector<std::string>{"typed"}));
        EXPECT_EQ(grid.GetItemText(3, 2), "typed");  // what the owner now answers

        // A negative answer: the owner still records the text but does not store it, so the cell
        // keeps "typed", and the editor closes anyway.
        virtual_owner.answer = -1;
        TypeInto(window, "refused");
        EXPECT_EQ(virtual_owner.received.back(), "refused");
        EXPECT_EQ(grid.GetItemText(3, 2), "typed");
        EXPECT_EQ(Editor(window), nullptr);
    }
    DestroyWindow(owner);
    PumpMessages();
}

// A program's own grid: it records which of its overrides ran.
class RecordingGrid : public CGridCtrl {
public:
    // Names of the overrides in the order they ran, cleared between the phases of the test.
    std::vector<std::string> calls;
    // When set, ValidateEdit answers false without consulting the base's validation.
    bool refuse_edits = false;

    // Each override records the call first and then calls the base, so the grid's own behaviour
    // still runs; the row selection checked after the fixed-column click depends on this.
    void OnFixedRowClick(CellId cell) override {
        calls.push_back("fixed row " + std::to_string(cell.column));
        CGridCtrl::OnFixedRowClick(cell);
    }
    void OnFixedColumnClick(CellId cell) override {
        calls.push_back("fixed column " + std::to_string(cell.row));
        CGridCtrl::OnFixedColumnClick(cell);
    }
    bool EditCell(std::int32_t row, std::int32_t column, Point point, std::uint32_t first_key,
                  bool from_navigation) override {
        calls.push_back("edit " + std::to_string(row) + "," + std::to_string(column));
        return CGridCtrl::EditCell(row, column, point, first_key, from_navigation);
    }
    // Short-circuit order: with refuse_edits set, CGridCtrl::ValidateEdit is never called.
    bool ValidateEdit(std::int32_t row, std::int32_t column, std::string_view text) override {
        calls.push_back("validate " + std::string(text));
        return !refuse_edits && CGridCtrl::ValidateEdit(row, column, text);
    }
    void OnEndEditCell(std::int32_t row, std::int32_t column, std::string_view text) override {
        calls.push_back("ended " + std::string(text));
        CGridCtrl::OnEndEditCell(row, column, text);
    }
    void SelectAll() override {
        calls.push_back("select all");
        CGridCtrl::SelectAll();
    }
    bool Copy() override {
        calls.push_back("copy");
        return CGridCtrl::Copy();
    }
    // The header replaces the base entirely: a fixed 14-character text, "Our own header", at the
    // page origin on a transparent background. The base header is never drawn.
    void PrintHeader(HDC dc, int page) override {
        calls.push_back("header " + std::to_string(page));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 0, 0, "Our own header", 14);
    }
    void PrintFooter(HDC dc, int page) override {
        calls.push_back("footer " + std::to_string(page));
        CGridCtrl::PrintFooter(dc, page);
    }
    // Records the call and measures the base's image. If the base returns null, the size fields
    // keep their zeros.
    HIMAGELIST CreateDragImage(POINT* hotspot) override {
        calls.push_back("drag image");
        HIMAGELIST image = CGridCtrl::CreateDragImage(hotspot);
        if (image) ImageList_GetIconSize(image, &drag_image_width, &drag_image_height);
        return image;
    }
    // Filled by CreateDragImage from the image list's icon size.
    int drag_image_width = 0, drag_image_height = 0;
};

// This owner answers nothing itself, since the derived grid tests read only the grid's own state.
LRESULT CALLBACK PlainOwnerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

// Sent synchronously, with the button flags in wParam and client coordinates packed into lParam.
void Mouse(HWND window, UINT message, POINT p, WPARAM flags) { SendMessageA(window, message, flags, MAKELPARAM(p.x, p.y)); }

// The centre of the cell rectangle: a rectangle of {10, 20, 60, 40} gives (35, 30). A failed
// GetCellRect is only an EXPECT, so the test goes on.
POINT Centre(CGridCtrl& grid, int row, int column) {
    Rect r;
    EXPECT_TRUE(grid.GetCellRect(row, column, r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(DerivedGrid, ItsOverridesRunFromTheWindowsOwnMessageHandling) {
    HWND owner = MakeOwner("DerivedGridOwner", PlainOwnerProcedure);
    {
        RecordingGrid grid;
        grid.SetRowCount(10);
        grid.SetColumnCount(4);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        ASSERT_TRUE(grid.Create(WS_VISIBLE, RECT{0, 0, 500, 380}, owner, 6));
        // Texts such as "r1c2", which the printed page is later searched for.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c) grid.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
        HWND window = grid.GetSafeHwnd();
        SetFocus(window);
        PumpMessages();

        // Presses in the fixed row and the fixed column.
        Mouse(window, WM_LBUTTONDOWN, Centre(grid, 0, 2), MK_LBUTTON);
        Mouse(window, WM_LBUTTONUP, Centre(grid, 0, 2), 0);
        Mouse(window, WM_LBUTTONDOWN, Centre(grid, 4, 0), MK_LBUTTON);
        Mouse(window, WM_LBUTTONUP, Centre(grid, 4, 0), 0);
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"fixed row 2", "fixed column 4"}));
        // Cell (4, 3) is selected only if the base's fixed-column click selected row 4.
        EXPECT_TRUE(grid.IsCellSelected(4, 3)) << "the base's row selection still ran";

        // The edit protocol: typed, validated (refused here), ended.
        grid.calls.clear();
        // The click makes (2, 2) the focus cell, so the typing edits it.
        Mouse(window, WM_LBUTTONDOWN, Centre(grid, 2, 2), MK_LBUTTON);
        Mouse(window, WM_LBUTTONUP, Centre(grid, 2, 2), 0);
        grid.refuse_edits = true;
        TypeInto(window, "no");
        // The base's order shows here: the edit opens, OnEndEditCell sees the text, and only then
        // is it validated. The refusal leaves "r2c2" in place.
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"edit 2,2", "ended no", "validate no"}));
        EXPECT_EQ(grid.GetItemText(2, 2), "r2c2");

        // Control+A and control+C reach the overrides.
        grid.calls.clear();
        // Control is marked as held in this thread's keyboard state only for the two key presses,
        // and cleared afterwards so later messages do not see it down.
        BYTE keys[256] = {};
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageA(window, WM_KEYDOWN, 'A', 0);
        SendMessageA(window, WM_KEYDOWN, 'C', 0);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"select all", "copy"}));

        // Printing runs the page's steps through the object.
        grid.calls.clear();
        // BeginPrinting must report at least one page before a page can be printed.
        ASSERT_GT(grid.BeginPrinting(850, 1100, 100, 100), 0);
        HDC screen = GetDC(nullptr);
        // The frame is in hundredths of a millimetre, as CreateEnhMetaFileA takes it. The
        // reference DC is released once the metafile DC exists.
        RECT frame{0, 0, 21590, 27940};
        HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
        ReleaseDC(nullptr, screen);
        ASSERT_TRUE(grid.PrintPage(dc, 1, 850, 1100));
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        // The texts are read out before the metafile handle is deleted.
        const std::vector<std::string> texts = testing::MetafileTexts(emf);
        DeleteEnhMetaFile(emf);
        grid.EndPrinting();
        // Printing page 1 ran each page step once through the object's overrides.
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"header 1", "footer 1"}));
        auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
        EXPECT_TRUE(has("Our own header"));
        EXPECT_TRUE(has("r1c2")) << "the rows still printed";

        // A drag of the selection shows a picture of the focus cell. The pointer
        // rests outside the grid and no button is really down, so the drag ends at once.
        grid.calls.clear();
        // Drag and drop is enabled for this phase only. The pointer is parked at screen (2, 2),
        // left of the owner window.
        grid.Options().drag_and_drop = true;
        SetCursorPos(2, 2);
        grid.SetSelectedRange({3, 1, 3, 2});
        grid.SetFocusCell({3, 1});
        Mouse(window, WM_LBUTTONDOWN, Centre(grid, 3, 1), MK_LBUTTON);
        POINT moved = Centre(grid, 3, 1);
        moved.x += 6;
        // Moving 6 pixels with the button flag after a press on a selected cell starts the drag
        // from the grid's own mouse handling.
        Mouse(window, WM_MOUSEMOVE, moved, MK_LBUTTON);
        PumpMessages();
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"drag image"}));
        Rect cell;
        ASSERT_TRUE(grid.GetCellRect(3, 1, cell));
        // The image is one pixel larger than right minus left: a rectangle from 50 to 149 gives a
        // 100-pixel-wide picture.
        EXPECT_EQ(grid.drag_image_width, cell.right - cell.left + 1);
        EXPECT_EQ(grid.drag_image_height, cell.bottom - cell.top + 1);
    }
    DestroyWindow(owner);
    PumpMessages();
}

TEST(DerivedGrid, TheDragImageIsThePictureOfTheFocusCell) {
    HWND owner = MakeOwner("DragImageOwner", PlainOwnerProcedure);
    {
        // 6 rows and 4 columns, with one fixed row and one fixed column, as the constructor's
        // arguments give them.
        CGridCtrl grid(6, 4, 1, 1);
        ASSERT_TRUE(grid.Create(WS_VISIBLE, RECT{0, 0, 400, 300}, owner, 7));
        // Before any focus cell is set there is nothing to picture, and a null hotspot is
        // accepted.
        EXPECT_EQ(grid.CreateDragImage(nullptr), nullptr) << "no focus cell, no picture";
        grid.SetItemText(2, 2, "WWWW");
        grid.SetItemBackColour(2, 2, RGB(0, 160, 0));
        grid.SetFocusCell({2, 2});
        PumpMessages();
        HIMAGELIST image = grid.CreateDragImage(nullptr);
        ASSERT_NE(image, nullptr);
        IMAGEINFO info{};
        ASSERT_TRUE(ImageList_GetImageInfo(image, 0, &info));
        // The picture's size is taken from the image's own rectangle in the list.
        const int width = info.rcImage.right - info.rcImage.left, height = info.rcImage.bottom - info.rcImage.top;
        Rect cell;
        ASSERT_TRUE(grid.GetCellRect(2, 2, cell));
        EXPECT_EQ(width, cell.right - cell.left + 1);
        // The cell's own green, and its text in another colour, are in the picture
        // (drawn out of the list: its bitmap stays selected into the list's own DC).
        HDC screen = GetDC(nullptr);
        // The image is drawn into a separate screen-compatible bitmap so its pixels can be read
        // with GetPixel.
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(memory, copy);
        ASSERT_TRUE(ImageList_Draw(image, 0, memory, 0, 0, ILD_NORMAL));
        int green = 0, other = 0;
        // first_pixel is used only in the failure message, printed in hex.
        const COLORREF first_pixel = GetPixel(memory, 3, 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF pixel = GetPixel(memory, x, y);
                // Only the exact background colour counts as green; text and cell edges fall into
                // other.
                if (pixel == RGB(0, 160, 0))
                    ++green;
                else
                    ++other;
            }
        SelectObject(memory, old);
        DeleteObject(copy);
        DeleteDC(memory);
        ImageList_Destroy(image);
        // More than a third of the picture must be the cell's background, and some of it must be
        // something else.
        EXPECT_GT(green, width * height / 3) << std::hex << first_pixel;
        EXPECT_GT(other, 0);
    }
    DestroyWindow(owner);
    PumpMessages();
}

}  // namespace
}  // namespace zandor::grid
