// The grid's window-side interaction pieces under Wine: the clipboard and its
// text after the owner is gone, an OLE drag of text onto a registered drop
// target, the title tip window, the in-place editors driven by keystroke
// messages, and printed pages recorded into enhanced metafiles.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_library/grid/tests/win/metafile_text.h"
#include "image_library/grid/win/grid_drag_drop.h"
#include "image_library/grid/win/grid_print.h"
#include "image_library/grid/win/in_place_edit.h"
#include "image_library/grid/win/title_tip.h"
#include "image_library/grid/tests/win/message_pump.h"
#include "support/win/guarded_entry.h"

using namespace zandor::grid;
using namespace zandor::grid::win;

namespace {

// OLE is initialised once for the whole test binary; the drop-target registration and RunTextDrag
// use it.
class OleEnvironment : public ::testing::Environment {
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};
// Added during static initialisation; gtest takes ownership of the environment object.
const auto* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// A plain parent window that records the end-of-edit notifications it gets.
struct HostWindow {
    // A copy of the fields of one end-edit notification.
    struct Ended {
        int row, column;
        unsigned mask;
        std::string text;
        unsigned last_key;
        UINT code, id;
    };
    HWND window = nullptr;
    std::vector<Ended> ended;
    std::vector<UINT> presses;  // left presses and double clicks that reached the window

    // The object is found through GWLP_USERDATA. Messages sent during CreateWindowExA arrive
    // before it is set, see a null self, and get default handling. Every WM_NOTIFY is read as an
    // EndEditNotification.
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        return support::GuardedWindowMessage(hwnd, message, wparam, lparam, [&]() -> LRESULT {
            auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            if (self && message == WM_NOTIFY) {
                const auto* record = reinterpret_cast<const EndEditNotification*>(lparam);
                self->ended.push_back({record->row, record->column, record->mask, record->text, record->last_key,
                                       record->header.code, static_cast<UINT>(record->header.idFrom)});
                return 0;
            }
            if (self && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) self->presses.push_back(message);
            return DefWindowProcA(hwnd, message, wparam, lparam);
        });
    }
    // Registering the class a second time fails and is ignored, so later hosts reuse the same
    // class.
    HostWindow(int x = 100, int y = 100) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GridInteractionTestHost";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "GridInteractionTestHost", "Grid host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 400,
                                 300, nullptr, nullptr, wc.hInstance, nullptr);
        // Stored after creation, so only messages from here on are recorded.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetForegroundWindow(window);
        SetFocus(window);
        PumpMessages(3, 10);
    }
    ~HostWindow() {
        if (window) DestroyWindow(window);
    }
};

// Reads the whole global block as GlobalSize reports it, which can include bytes after the
// terminating zero. "<not open>" is returned when the clipboard cannot be opened.
std::string ClipboardBytes() {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return "<not open>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        const char* text = static_cast<const char*>(GlobalLock(data));
        if (text) bytes.assign(text, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

}  // namespace

TEST(GridClipboard, TextStaysOnTheClipboardAfterTheGridIsGone) {
    const std::string copied = "a\tb\tc\r\nd\te\tf";
    ASSERT_TRUE(PutTextOnClipboard(copied));
    EXPECT_TRUE(ClipboardHasText());
    std::string read;
    ASSERT_TRUE(ReadClipboardText(read));
    EXPECT_EQ(read, copied);
    // After the flush, the text must still be readable through the plain clipboard API.
    FlushClipboardIfOurs();  // what destroying the grid does
    const std::string bytes = ClipboardBytes();
    // At least one byte beyond the text, so the terminating zero can be checked.
    ASSERT_GE(bytes.size(), copied.size() + 1);
    EXPECT_EQ(bytes.substr(0, copied.size() + 1), copied + std::string(1, '\0'));
}

TEST(GridClipboard, MemoryBlocksAreReadWithinTheirSize) {
    HGLOBAL block = MakeTextBlock("1,2\n3\t4");
    ASSERT_NE(block, nullptr);
    std::string text;
    EXPECT_TRUE(ReadTextBlock(block, text));
    EXPECT_EQ(text, "1,2\n3\t4");
    GlobalFree(block);
    // A block full of text without any zero byte.
    HGLOBAL full = GlobalAlloc(GMEM_MOVEABLE, 4);
    const SIZE_T size = GlobalSize(full);
    char* bytes = static_cast<char*>(GlobalLock(full));
    for (SIZE_T i = 0; i < size; ++i) bytes[i] = 'x';
    GlobalUnlock(full);
    // With no zero byte, reading stops at the block's size and yields exactly size characters.
    EXPECT_TRUE(ReadTextBlock(full, text));
    EXPECT_EQ(text, std::string(size, 'x'));
    GlobalFree(full);
}

namespace {
// Answers copy when Control is held, move otherwise, and none without text. Runs of "over"
// collapse into one entry, so the recorded sequence does not depend on how many move messages
// arrive.
struct RecordingDrop : DropHandler {
    std::vector<std::string> events;
    std::string dropped;
    DWORD OnDragEnter(POINT, DWORD keys, bool has_text) override {
        events.push_back("enter");
        return has_text ? ((keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
    }
    DWORD OnDragOver(POINT, DWORD keys, bool has_text) override {
        if (events.empty() || events.back() != "over") events.push_back("over");
        return has_text ? ((keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE) : DROPEFFECT_NONE;
    }
    void OnDragLeave() override { events.push_back("leave"); }
    bool OnDrop(POINT, const char* data, std::size_t size) override {
        events.push_back("drop");
        dropped.assign(data, size);
        // Every drop is accepted.
        return true;
    }
};
}  // namespace

TEST(GridDragDrop, ADragOfTextDropsOntoTheRegisteredTargetAsAMove) {
    HostWindow host(150, 150);
    RecordingDrop handler;
    DropTargetRegistration registration;
    ASSERT_TRUE(registration.Register(host.window, &handler));
    RECT rect;
    GetWindowRect(host.window, &rect);
    // The pointer rests over the centre of the host window, so the drop lands on the registered
    // target.
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PumpMessages(3, 10);
    // No button is held: the drag drops where the pointer is at once.
    const DropResult result = RunTextDrag("x\ty\r\nz");
    // Revoked before the assertions, which may return early.
    registration.Revoke();
    ASSERT_FALSE(handler.events.empty()) << "the drop target was never reached";
    EXPECT_EQ(handler.events.front(), "enter");
    EXPECT_EQ(handler.events.back(), "drop");
    EXPECT_EQ(handler.dropped, "x\ty\r\nz");
    // No Control key was held, so the handler's answer, and with it the drag's result, is a move.
    EXPECT_EQ(result, DropResult::kMove);
}

TEST(TitleTip, ClassFieldsAndATipOverATruncatedCell) {
    HostWindow host;
    TitleTip tip;
    ASSERT_TRUE(tip.Create(host.window));
    WNDCLASSA wc{};
    // The class is looked up in the module that registered the tip's window class.
    HMODULE module = reinterpret_cast<HMODULE>(GetClassLongPtrA(tip.Window(), GCLP_HMODULE));
    ASSERT_TRUE(GetClassInfoA(module, kTitleTipClass, &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_SAVEBITS));
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
    EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(GetWindowLongA(tip.Window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongA(tip.Window(), GWL_STYLE) & (WS_POPUP | WS_BORDER), static_cast<LONG>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(GetWindow(tip.Window(), GW_OWNER), host.window);
    EXPECT_FALSE(tip.IsShown());

    LOGFONTA font{};
    font.lfHeight = -12;
    lstrcpyA(font.lfFaceName, "Arial");
    const RECT cell{10, 10, 60, 30}, wide{10, 10, 220, 30};
    // Shown for a 50-pixel cell with a 210-pixel-wide rectangle for the whole text, and
    // CLR_INVALID as the colour.
    tip.Show(cell, wide, "A text much wider than its cell", font, CLR_INVALID, 0);
    PumpMessages(3, 10);
    ASSERT_TRUE(tip.IsShown());
    RECT shown;
    GetWindowRect(tip.Window(), &shown);
    // The tip takes at least the wide rectangle's width: 220 minus 10.
    EXPECT_GE(shown.right - shown.left, 210);
    EXPECT_EQ(GetCapture(), tip.Window());
    // The pointer leaving the cell hides it and gives the capture back.
    SendMessageA(tip.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 5));
    EXPECT_FALSE(tip.IsShown());
    EXPECT_NE(GetCapture(), tip.Window());
    // A key hides it too and goes to the grid.
    tip.Show(cell, wide, "A text much wider than its cell", font, RGB(255, 255, 0), 0);
    PumpMessages(3, 10);
    SendMessageA(tip.Window(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(tip.IsShown());
    // A press hides it and goes to the window under the pointer; a second one soon
    // after arrives as a double click.
    for (int press = 0; press < 2; ++press) {
        tip.Show(cell, wide, "A text much wider than its cell", font, CLR_INVALID, 0);
        PumpMessages(3, 10);
        ASSERT_TRUE(tip.IsShown());
        SendMessageA(tip.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_FALSE(tip.IsShown());
        PumpMessages(3, 10);
    }
    // Both presses reached the host, and the second one arrived as a double click.
    EXPECT_EQ(host.presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

namespace {
// A fixed request: a 100-by-20 cell at (20, 20), row 3, column 2, the default GUI font, and the
// host as the grid, so the end-of-edit notification reaches the host.
EditorRequest EditorFor(HostWindow& host, EditorKind kind, const char* text, std::uint32_t first_key, bool navigation = false) {
    EditorRequest request;
    request.kind = kind;
    request.grid = host.window;
    request.cell = RECT{20, 20, 120, 40};
    request.row = 3;
    request.column = 2;
    request.text = text;
    request.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    request.first_key = first_key;
    request.first_key_from_navigation = navigation;
    return request;
}
// A full keystroke: press, character, release. The release is sent only while the window still
// exists, because the ending key may already have destroyed the editor. 0xC0000000 sets the
// previous-state and transition bits of a real release.
void Key(HWND window, UINT vk) {
    SendMessageA(window, WM_KEYDOWN, vk, 0);
    SendMessageA(window, WM_CHAR, vk, 0);
    if (IsWindow(window)) SendMessageA(window, WM_KEYUP, vk, 0xC0000000);
}
// Reads at most 255 characters.
std::string TextOf(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}
}  // namespace

TEST(InPlaceEditors, ATypedLetterReplacesTheTextAndEscapeRestoresIt) {
    HostWindow host;
    InPlaceEditor* editor = OpenInPlaceEditor(EditorFor(host, EditorKind::kText, "old text", 'x'));
    ASSERT_NE(editor, nullptr);
    HWND window = InPlaceEditorWindow(editor);
    EXPECT_EQ(GetDlgCtrlID(window), 8);
    PumpMessages(3, 10);
    // The typed first key replaces the whole text.
    EXPECT_EQ(TextOf(window), "x");
    Key(window, VK_ESCAPE);
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(host.ended[0].text, "old text");
    EXPECT_EQ(host.ended[0].last_key, static_cast<unsigned>(VK_ESCAPE));
    EXPECT_EQ(host.ended[0].code, static_cast<UINT>(-106));
    EXPECT_EQ(host.ended[0].id, 8u);
    EXPECT_EQ(host.ended[0].mask, 5u);
    EXPECT_EQ(host.ended[0].row, 3);
    // Ending the edit destroys the editor window.
    EXPECT_FALSE(IsWindow(window));
}

TEST(InPlaceEditors, FirstKeysAndEndingKeys) {
    struct Case {
        const char* name;
        EditorKind kind;
        std::uint32_t first_key;
        bool navigation;
        std::vector<UINT> typed;  // characters after opening
        UINT ending_key;
        std::string text;
    } cases[] = {
        {"mouse: caret at the end", EditorKind::kText, 1, false, {'!'}, VK_RETURN, "12!"},
        {"a typed space is typed", EditorKind::kText, ' ', false, {'a'}, VK_RETURN, " a"},
        {"a typed % is typed", EditorKind::kText, '%', false, {}, VK_TAB, "%"},
        {"an arrow passed on selects all", EditorKind::kText, VK_RIGHT, true, {'z'}, VK_RETURN, "z"},
        {"backspace at the end", EditorKind::kText, VK_BACK, false, {}, VK_RETURN, "1"},
        {"integer filter", EditorKind::kInteger, 1, false, {'.', '-', '5', '#', '$', '%', '\''}, VK_RETURN, "125"},
        {"integer sign at the start", EditorKind::kInteger, '-', false, {'-', '7'}, VK_RETURN, "-7"},
        {"decimal: one point", EditorKind::kDecimal, 1, false, {'.', '5', '.', '1'}, VK_TAB, "12.51"},
    };
    HostWindow host;
    for (const Case& c : cases) {
        host.ended.clear();
        InPlaceEditor* editor = OpenInPlaceEditor(EditorFor(host, c.kind, "12", c.first_key, c.navigation));
        ASSERT_NE(editor, nullptr) << c.name;
        HWND window = InPlaceEditorWindow(editor);
        PumpMessages(3, 10);
        // Only WM_CHAR is sent for these characters, with no key press or release around them.
        for (UINT ch : c.typed) SendMessageA(window, WM_CHAR, ch, 0);
        Key(window, c.ending_key);
        ASSERT_EQ(host.ended.size(), 1u) << c.name;
        EXPECT_EQ(host.ended[0].text, c.text) << c.name;
        EXPECT_EQ(host.ended[0].last_key, c.ending_key) << c.name;
    }
}

TEST(InPlaceEditors, NumberEditorsEndOnReleaseOnlyOfAPressTheySaw) {
    HostWindow host;
    InPlaceEditor* editor = OpenInPlaceEditor(EditorFor(host, EditorKind::kInteger, "5", VK_RETURN));
    HWND window = InPlaceEditorWindow(editor);
    PumpMessages(3, 10);
    // The release of the Return that opened the editor.
    SendMessageA(window, WM_KEYUP, VK_RETURN, 0xC0000000);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(host.ended.empty());
    // Escape restores on press; the release ends.
    SendMessageA(window, WM_CHAR, '9', 0);
    // Escape restores "5" on the press, undoing the typed '9'; the edit ends only on the release.
    SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(TextOf(window), "5");
    SendMessageA(window, WM_KEYUP, VK_ESCAPE, 0xC0000000);
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(host.ended[0].text, "5");
}

TEST(InPlaceEditors, TheDropDownListOffersTheOptionsAndEndsOnClosing) {
    HostWindow host;
    EditorRequest request = EditorFor(host, EditorKind::kDropDownList, "beta", 1);
    request.options = {"alpha", "beta", "a much longer option than the cell"};
    InPlaceEditor* editor = OpenInPlaceEditor(request);
    ASSERT_NE(editor, nullptr);
    HWND window = InPlaceEditorWindow(editor);
    PumpMessages(3, 10);
    EXPECT_EQ(SendMessageA(window, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(window, CB_GETCURSEL, 0, 0), 1);
    // The list drops wider than the 100-pixel cell, to fit the long option.
    EXPECT_GT(SendMessageA(window, CB_GETDROPPEDWIDTH, 0, 0), 100);
    EXPECT_EQ(GetFocus(), window);
    SendMessageA(window, CB_SETCURSEL, 2, 0);
    // Closing the list is simulated by handing CBN_CLOSEUP straight to the editor's command
    // handler.
    OnInPlaceEditorCommand(editor, CBN_CLOSEUP);
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(host.ended[0].text, "a much longer option than the cell");
}

TEST(InPlaceEditors, LosingTheFocusEndsOnce) {
    HostWindow host;
    InPlaceEditor* editor = OpenInPlaceEditor(EditorFor(host, EditorKind::kText, "keep", 1));
    HWND window = InPlaceEditorWindow(editor);
    PumpMessages(3, 10);
    // Moving the focus to the host ends the edit with no last key and the text unchanged.
    SetFocus(host.window);
    PumpMessages(3, 10);
    ASSERT_EQ(host.ended.size(), 1u);
    EXPECT_EQ(host.ended[0].last_key, 0u);
    EXPECT_EQ(host.ended[0].text, "keep");
    EXPECT_FALSE(IsWindow(window));
}

namespace {
bool Has(const std::vector<std::string>& texts, const std::string& what) {
    for (const std::string& t : texts)
        if (t == what) return true;
    return false;
}
}  // namespace

TEST(GridPrinting, ThreePagesIntoMetafilesWithHeaderHeadingsAndFooter) {
    PrintSource source;
    // One heading row and 60 rows of 40: three pages on a 1000 x 1300 page.
    source.sizes.row_heights.assign(61, 40);
    source.sizes.column_widths = {50, 200, 200, 200};
    source.sizes.fixed_rows = 1;
    source.sizes.fixed_columns = 1;
    source.caption = "Parts list";
    source.title = "griddemo";
    // Row 0 draws "Heading N", body rows draw "R<row>C<column>", single line and left-aligned in
    // the cell's rectangle.
    source.print_cell = [](HDC dc, int row, int column, const RECT& rect) {
        const std::string text = row == 0 ? "Heading " + std::to_string(column) : "R" + std::to_string(row) + "C" + std::to_string(column);
        RECT r = rect;
        DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    };
    PrintDevice device{1000, 1300, 120, 120, 96, 96};
    // As many rows as make three pages with this machine's Arial.
    GridPrintJob probe(source);
    ASSERT_TRUE(probe.Begin(device));
    // The number of 40-unit rows that fit in the page body with this machine's fonts.
    const int per_page = probe.Layout().body_height / 40;
    ASSERT_GT(per_page, 2);
    // Two full pages of body rows plus 3 more: with 25 rows a page, 53 body rows print as 25, 25
    // and 3.
    source.sizes.row_heights.assign(1 + 2 * per_page + 3, 40);
    GridPrintJob job(source);
    ASSERT_TRUE(job.Begin(device));
    ASSERT_EQ(job.PageCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        // The returned handle owns the metafile and frees it at the end of the loop iteration.
        support::unique_henhmetafile emf = RenderPageToMetafile(job, page, nullptr, 1000, 1300);
        ASSERT_TRUE(emf) << page;
        const std::vector<std::string> texts = zandor::grid::testing::MetafileTexts(emf.get());
        EXPECT_TRUE(Has(texts, "Parts list")) << page;
        EXPECT_TRUE(Has(texts, "griddemo")) << page;
        EXPECT_TRUE(Has(texts, "Heading 2")) << page;  // headings on every page
        EXPECT_TRUE(Has(texts, "Page " + std::to_string(page) + " of 3")) << page;
    }
    // No picture for a page that does not exist.
    for (int page : {0, 4, -1}) EXPECT_FALSE(RenderPageToMetafile(job, page, nullptr, 1000, 1300)) << page;
    job.End();
}
