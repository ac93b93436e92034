// grid-demo: a program that embeds the grid the way programs usually do. Its
// window holds a stored grid of a few hundred parts (fixed heading row and
// column, images, colours, a sort mark) and a virtual grid of a million rows
// whose cells the program computes on request. The parts can be edited (text,
// a drop-down list of materials, integer quantities, decimal lengths), sorted
// by a click on a heading, copied and pasted (also to and from a spreadsheet's
// text), and printed to files (one enhanced metafile per page).
//
//   grid-demo                  run interactively
//   grid-demo --shots DIR      show the window, save pictures of it and both grids as BMP files, exit
//   grid-demo --print DIR      print the parts into DIR: grid-page-N.emf, and page 1 also as grid-page-1.bmp
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image_library/grid/core/grid_cell.h"
#include "image_library/grid/win/gdi_platform.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_print.h"
#include "support/win/dib_info.h"
#include "support/testing/window_capture.h"
#include "support/win/unique_handle.h"
#include "support/win/guarded_entry.h"

namespace {

using zandor::grid::CellRange;
using zandor::grid::CGridCtrl;
using zandor::grid::DisplayInfoRecord;
using zandor::grid::Rect;

// Control identifiers; MainMessage uses them in a notification's idFrom to tell the two grids
// apart.
constexpr int kStoredGridId = 100;
constexpr int kVirtualGridId = 101;
constexpr int kLabelHeight = 22;
// File menu commands; the Edit menu uses the grid's own command ids instead, so MainMessage can
// pass those on unchanged.
constexpr UINT kPrintToFiles = 200;
constexpr UINT kExit = 201;
// A letter page at 100 pixels an inch.
constexpr int kPageWidth = 850, kPageHeight = 1100, kPageDpi = 100;

// State shared by main, the window procedure and the helpers. The grids must be released before
// the image list, because the stored grid draws from it.
struct Demo {
    HWND window = nullptr;
    HWND stored_label = nullptr;
    HWND virtual_label = nullptr;
    std::unique_ptr<CGridCtrl> stored;
    std::unique_ptr<CGridCtrl> virtual_grid;
    HIMAGELIST images = nullptr;
};
Demo demo;

// What the user typed into the virtual grid: the program keeps it, the grid keeps no cells.
std::map<std::pair<int, int>, std::string> virtual_edits;

// Four 16 x 16 status images drawn here: a green, amber, red and blue disc.
HIMAGELIST MakeStatusImages() {
    // The mask lets each disc draw over a cell's background, not inside a square.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
    const COLORREF colours[] = {RGB(40, 160, 60), RGB(230, 160, 20), RGB(200, 40, 40), RGB(40, 90, 200)};
    support::window_dc screen(nullptr);
    for (COLORREF colour : colours) {
        support::unique_hdc memory(CreateCompatibleDC(screen.get()));
        support::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
        {
            support::select_object chosen(memory.get(), bitmap.get());
            RECT all{0, 0, 16, 16};
            // Magenta fills the corners outside the disc; ImageList_AddMasked below treats exactly
            // that colour as transparent.
            support::unique_hbrush white(CreateSolidBrush(RGB(255, 0, 255)));
            FillRect(memory.get(), &all, white.get());
            support::unique_hbrush fill(CreateSolidBrush(colour));
            support::unique_hpen edge(CreatePen(PS_SOLID, 1, RGB(60, 60, 60)));
            support::select_object brush(memory.get(), fill.get());
            support::select_object pen(memory.get(), edge.get());
            Ellipse(memory.get(), 1, 1, 15, 15);
        }
        ImageList_AddMasked(list, bitmap.get(), RGB(255, 0, 255));
    }
    return list;
}

const char* const kMaterials[] = {"Steel S235", "Aluminium 6061", "Oak", "Glass 6 mm", "Concrete C30", "Copper"};
const char* const kStatus[] = {"Released", "In review", "Blocked", "Draft"};

// Redraw stays off while thousands of per-cell calls run, and the final SetRedraw(true, true)
// repaints once.
void FillStoredGrid(CGridCtrl& grid) {
    using namespace zandor::grid;
    grid.SetRedraw(false);
    // Row 0 is the fixed heading and rows 1 to 300 are the parts.
    grid.SetRowCount(301);
    grid.SetColumnCount(7);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    const char* headings[] = {"#", "Part", "Material", "Qty", "Length (mm)", "Status", "Notes"};
    for (int c = 0; c < 7; ++c) grid.SetItemText(0, c, headings[c]);
    grid.SetItemFormat(0, 3, format::kCentre | format::kVerticalCentre | format::kSingleLine);
    for (int r = 1; r <= 300; ++r) {
        char text[64];
        std::snprintf(text, sizeof text, "%d", r);
        grid.SetItemText(r, 0, text);
        // The remainder binds before the addition: row 1 gives 1000 + 7 = "P-1007", row 300 gives
        // 1000 + 2100 = "P-3100".
        std::snprintf(text, sizeof text, "P-%04d", 1000 + r * 7 % 9000);
        grid.SetItemText(r, 1, text);
        grid.SetItemText(r, 2, kMaterials[r % 6]);
        // Quantities run from 1 to 120; row 1 gives 37 + 1 = 38.
        std::snprintf(text, sizeof text, "%d", (r * 37) % 120 + 1);
        grid.SetItemText(r, 3, text);
        grid.SetItemFormat(r, 3, format::kRight | format::kVerticalCentre | format::kSingleLine);
        // The integer remainder is taken before dividing by 3.0: row 1 gives 250 + 73 / 3.0,
        // printed as "274.3".
        std::snprintf(text, sizeof text, "%.1f", 250.0 + (r * 73) % 4000 / 3.0);
        grid.SetItemText(r, 4, text);
        grid.SetItemFormat(r, 4, format::kRight | format::kVerticalCentre | format::kSingleLine);
        // One value picks both the status text and its image, so the image order matches kStatus:
        // green Released, amber In review, red Blocked, blue Draft. Row 1 gives (5 + 0) % 4 = 1,
        // "In review".
        const int status = (r * 5 + r / 7) % 4;
        grid.SetItemText(r, 5, kStatus[status]);
        grid.SetItemImage(r, 5, status);
        if (status == 2) grid.SetItemTextColour(r, 5, RGB(180, 0, 0));
        if (r % 10 == 0) grid.SetItemText(r, 6, "Check the drawing revision before ordering");
        // Every fourth row is banded from column 1 on, so the row-number column keeps its fixed
        // look.
        if (r % 4 == 0)
            for (int c = 1; c < 7; ++c) grid.SetItemBackColour(r, c, RGB(236, 243, 252));
    }
    grid.SetItemBackColour(3, 2, RGB(255, 236, 160));
    grid.SetItemTextColour(7, 1, RGB(0, 90, 170));
    // The bold font starts from the grid's own font, so only the weight differs.
    LOGFONTA bold{};
    GetObjectA(grid.GetFont(), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    const LogicalFont bold_font = FromLogFont(bold);
    grid.SetItemFont(5, 1, &bold_font);
    // Indices given to SetItemImage refer to this list, which main keeps alive until both grids
    // are gone.
    grid.SetImageList(demo.images);
    grid.SetColumnWidth(0, 44);
    grid.AutoSizeColumns();
    // Set after AutoSizeColumns so the long note cannot widen the notes column.
    grid.SetColumnWidth(6, 230);
    // Materials from a list, quantities as integers, lengths as decimals; the row numbers stay.
    for (int r = 1; r <= 300; ++r) {
        // The cast checks that the cell is a CGridCell; any other cell, or none, keeps its default
        // editing.
        if (auto* cell = dynamic_cast<CGridCell*>(grid.GetCell(r, 2))) {
            cell->SetEditKind(EditKind::kDropDownList);
            // The options come from the same table that filled the column, so every starting value
            // appears in the list.
            cell->SetOptions(std::vector<std::string>(std::begin(kMaterials), std::end(kMaterials)));
        }
        if (auto* cell = dynamic_cast<CGridCell*>(grid.GetCell(r, 3))) cell->SetEditKind(EditKind::kInteger);
        if (auto* cell = dynamic_cast<CGridCell*>(grid.GetCell(r, 4))) cell->SetEditKind(EditKind::kDecimal);
        // OR keeps the cell's other state bits.
        grid.SetItemState(r, 0, grid.GetItemState(r, 0) | kStateReadOnly);
    }
    grid.Options().header_sort = true;
    grid.SortItems(2, true);
    // Rows 4 to 6, columns 2 to 4, with the focus at the range's top-left cell.
    grid.SetSelectedRange({4, 2, 6, 4});
    grid.SetFocusCell({4, 2});
    grid.SetRedraw(true, true);
}

// The virtual grid's cells, computed from their coordinates.
bool FillVirtualCell(DisplayInfoRecord* info, std::intptr_t) {
    auto& item = info->item;
    char text[64];
    if (item.row == 0) {
        const char* headings[] = {"Row", "Item", "Value", "Sine", "Hex", "Checksum"};
        // Any column past the sixth heading gets an empty heading rather than reading past the
        // array.
        item.text = item.column < 6 ? headings[item.column] : "";
        return true;
    }
    switch (item.column) {
    case 0: std::snprintf(text, sizeof text, "%d", item.row); break;
    case 1: std::snprintf(text, sizeof text, "Item %07d", item.row); break;
    // The product is 64-bit because 1,000,000 × 7919 overflows int. Values run from -10000 to
    // 10000; row 1 gives 7919 - 10000 = -2081.
    case 2: std::snprintf(text, sizeof text, "%d", static_cast<int>(item.row * 7919LL % 20001) - 10000); break;
    case 3: std::snprintf(text, sizeof text, "%+.5f", std::sin(item.row / 1000.0)); break;
    case 4: std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(item.row)); break;
    // The unsigned product wraps modulo 2^32 and is printed as eight hex digits.
    default: std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(item.row) * 2654435761u); break;
    }
    // Text the user typed replaces the computed text, but the red colour below still follows the
    // computed value.
    auto edited = virtual_edits.find({item.row, item.column});
    item.text = edited != virtual_edits.end() ? edited->second : text;
    if (item.column == 2 && text[0] == '-') item.text_colour = RGB(190, 0, 0);
    if (item.column >= 2 && item.column <= 4)
        item.format = zandor::grid::format::kRight | zandor::grid::format::kVerticalCentre |
                      zandor::grid::format::kSingleLine;
    // Row 0 returned early, so the tint reaches only data rows, and column 0 is skipped.
    if (item.row % 5 == 0 && item.column > 0) item.back_colour = RGB(255, 250, 220);
    return true;
}

void FillVirtualGrid(CGridCtrl& grid) {
    grid.SetRedraw(false);
    grid.SetVirtualMode(true);
    grid.SetVirtualCallback(&FillVirtualCell, 0);
    // A click on a heading marks the sort; the program would reorder its own data.
    grid.Options().header_sort = true;
    // One heading row plus a million data rows.
    grid.SetRowCount(1'000'001);
    grid.SetColumnCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(0, 64);
    grid.SetColumnWidth(1, 96);
    grid.SetColumnWidth(5, 90);
    grid.SetRedraw(true, true);
    grid.EnsureVisible(500'020, 1);
    grid.EnsureVisible(500'000, 1);
    // Rows 500,003 to 500,005, columns 1 to 3, chosen inside the area just scrolled into view.
    grid.SetSelectedRange({500'003, 1, 500'005, 3});
    grid.SetFocusCell({500'003, 1});
}

// Every page of the parts into DIR as an enhanced metafile; the first page also
// as a bitmap of its printed size (for looking at it).
bool PrintToFiles(CGridCtrl& grid, const std::string& folder) {
    // The page count for an 850 by 1100 page at 100 dots an inch. Zero or less means nothing could
    // be laid out, and EndPrinting is then not called.
    const int pages = grid.BeginPrinting(kPageWidth, kPageHeight, kPageDpi, kPageDpi);
    if (pages <= 0) return false;
    bool ok = true;
    support::window_dc screen(nullptr);
    // The loop stops at the first page that fails.
    for (int page = 1; ok && page <= pages; ++page) {
        const std::string path = folder + "\\grid-page-" + std::to_string(page) + ".emf";
        // Each page gets its own metafile DC, which CloseEnhMetaFile below both closes and turns
        // into the handle.
        HDC dc = zandor::grid::win::CreatePageMetafile(screen.get(), kPageWidth, kPageHeight, path.c_str());
        if (!dc) {
            ok = false;
            break;
        }
        ok = grid.PrintPage(dc, page, kPageWidth, kPageHeight);
        // This runs even when PrintPage failed, so the page's DC is always closed.
        support::unique_henhmetafile emf(CloseEnhMetaFile(dc));
        if (!emf) ok = false;
        std::printf("%s %s\n", ok ? "printed" : "could not print", path.c_str());
        if (ok && page == 1) {
            // The page played into a white bitmap.
            support::unique_hdc memory(CreateCompatibleDC(screen.get()));
            support::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.get(), kPageWidth, kPageHeight));
            {
                support::select_object chosen(memory.get(), bitmap.get());
                RECT all{0, 0, kPageWidth, kPageHeight};
                // A compatible bitmap starts with undefined contents, so it is painted white
                // before the page is played over it.
                FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                PlayEnhMetaFile(memory.get(), emf.get(), &all);
                support::testing::CapturedPixels pixels;
                pixels.width = kPageWidth;
                pixels.height = kPageHeight;
                pixels.pixels.resize(static_cast<std::size_t>(kPageWidth) * kPageHeight);
                BITMAPINFO info = support::top_down_32bit_info(kPageWidth, kPageHeight);
                SelectObject(memory.get(), GetStockObject(BLACK_PEN));
                GetDIBits(memory.get(), bitmap.get(), 0, kPageHeight, pixels.pixels.data(), &info, DIB_RGB_COLORS);
                // Clears the top byte of each 32-bit pixel, so the saved bitmap carries colour
                // only.
                for (auto& p : pixels.pixels) p &= 0x00FFFFFF;
                pixels.save_bmp(folder + "\\grid-page-1.bmp");
            }
        }
    }
    // Runs after any failure too, once BeginPrinting has reported pages.
    grid.EndPrinting();
    return ok;
}

// The grid that has the keyboard focus (its editor's grid too), else the parts.
CGridCtrl* FocusedGrid() {
    // Walks up from the focus window through its parents, so an in-place editor, a child of its
    // grid, counts as that grid. If focus is anywhere else, such as a label, the result falls back
    // to the stored grid.
    for (HWND w = GetFocus(); w; w = GetParent(w)) {
        if (demo.stored && w == demo.stored->GetSafeHwnd()) return demo.stored.get();
        if (demo.virtual_grid && w == demo.virtual_grid->GetSafeHwnd()) return demo.virtual_grid.get();
    }
    return demo.stored.get();
}

HMENU MakeMenu() {
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kPrintToFiles, "&Print parts to files");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, kExit, "E&xit");
    HMENU edit = CreatePopupMenu();
    // The Edit menu ids are the grid's command ids, so the WM_COMMAND default case forwards them
    // to OnCommand as they are.
    AppendMenuA(edit, MF_STRING, zandor::grid::command::kCut, "Cu&t\tCtrl+X");
    AppendMenuA(edit, MF_STRING, zandor::grid::command::kCopy, "&Copy\tCtrl+C");
    AppendMenuA(edit, MF_STRING, zandor::grid::command::kPaste, "&Paste\tCtrl+V");
    AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(edit, MF_STRING, zandor::grid::command::kSelectAll, "Select &all\tCtrl+A");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    return bar;
}

void Layout() {
    RECT client;
    GetClientRect(demo.window, &client);
    // With a client width of 1164, half is 582: the stored grid sits at x 6 with width 573, and
    // the virtual grid at x 585 with width 1164 - 582 - 9 = 573.
    const int half = client.right / 2, gap = 6;
    // Labels are 18 pixels tall at y 2; the grids start at kLabelHeight and leave a gap at the
    // bottom.
    MoveWindow(demo.stored_label, gap, 2, half - 2 * gap, kLabelHeight - 4, TRUE);
    MoveWindow(demo.virtual_label, half + gap / 2, 2, client.right - half - gap, kLabelHeight - 4, TRUE);
    MoveWindow(demo.stored->GetSafeHwnd(), gap, kLabelHeight, half - gap - gap / 2, client.bottom - kLabelHeight - gap,
               TRUE);
    MoveWindow(demo.virtual_grid->GetSafeHwnd(), half + gap / 2, kLabelHeight, client.right - half - gap - gap / 2,
               client.bottom - kLabelHeight - gap, TRUE);
}

LRESULT MainMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        // WM_SIZE can arrive before main has made both grids, and Layout would then dereference a
        // null grid.
        if (demo.stored && demo.virtual_grid) Layout();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // lparam is read as a GridNotifyRecord only after the id and code show it is the stored
        // grid's click.
        if (header->idFrom == kStoredGridId && static_cast<int>(header->code) == zandor::grid::notify::kClick) {
            const auto* record = reinterpret_cast<const zandor::grid::GridNotifyRecord*>(lparam);
            char title[96];
            std::snprintf(title, sizeof title, "Zandor grid demo - cell %d, %d", record->row, record->column);
            SetWindowTextA(window, title);
        }
        // A finished edit in the virtual grid is kept in virtual_edits, so FillVirtualCell shows
        // it from then on. A second edit of the same cell overwrites the first.
        if (header->idFrom == kVirtualGridId && static_cast<int>(header->code) == zandor::grid::notify::kEndLabelEdit) {
            // A virtual grid's end of an edit carries the new text.
            const auto* record = reinterpret_cast<const DisplayInfoRecord*>(lparam);
            virtual_edits[{record->item.row, record->item.column}] = record->item.text;
        }
        return 0;
    }
    case WM_INITMENUPOPUP: {
        // The edit commands enabled as the grid with the focus says.
        HMENU menu = reinterpret_cast<HMENU>(wparam);
        // Each of the four edit commands is enabled or greyed as the focused grid reports it,
        // checked each time the menu opens.
        CGridCtrl* grid = FocusedGrid();
        for (UINT id : {zandor::grid::command::kCut, zandor::grid::command::kCopy, zandor::grid::command::kPaste,
                        zandor::grid::command::kSelectAll})
            EnableMenuItem(menu, id, MF_BYCOMMAND | (grid && grid->IsCommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
        return 0;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case kPrintToFiles: {
            char folder[MAX_PATH] = {};
            // Pages go to the process's current directory.
            GetCurrentDirectoryA(MAX_PATH, folder);
            const bool printed = PrintToFiles(*demo.stored, folder);
            MessageBoxA(window, printed ? "The parts were printed to grid-page-N.emf in the current folder."
                                        : "The parts could not be printed.",
                        "Zandor grid demo", MB_OK | (printed ? MB_ICONINFORMATION : MB_ICONWARNING));
            return 0;
        }
        case kExit: DestroyWindow(window); return 0;
        default:
            // A zero lparam marks a menu or accelerator command rather than a control's
            // notification, so only those reach the grid.
            if (lparam == 0)  // a menu command: the focused grid's edit commands
                if (CGridCtrl* grid = FocusedGrid()) grid->OnCommand(LOWORD(wparam));
            return 0;
        }
    // Ending the message loop is what lets main release the grids and return.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

// Every message is routed through support::GuardedWindowMessage, which answers failures that
// escape MainMessage; the allocation sweep test counts on this guard for the message handlers.
LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return MainMessage(window, message, wparam, lparam); });
}

bool SavePicture(HWND window, const std::string& path) {
    support::testing::CapturedPixels pixels = support::testing::capture_client(window);
    // A width of zero means the capture failed, so nothing is written.
    const bool saved = pixels.width > 0 && pixels.save_bmp(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    // Either mode needs a folder argument; with fewer than two arguments the program runs
    // interactively.
    const bool shots = argc >= 3 && std::string(argv[1]) == "--shots";
    const bool print = argc >= 3 && std::string(argv[1]) == "--print";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSA wc{};
    wc.lpfnWndProc = MainProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = "ZandorGridDemo";
    RegisterClassA(&wc);
    // WS_CLIPCHILDREN keeps the window's background painting from drawing over the grids and
    // labels.
    demo.window = CreateWindowExA(0, wc.lpszClassName, "Zandor grid demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  20, 20, 1180, 720, nullptr, MakeMenu(), wc.hInstance, nullptr);
    if (!demo.window) return 1;
    HFONT gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    demo.stored_label = CreateWindowExA(0, "STATIC", "Stored grid: 300 parts", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                        demo.window, nullptr, wc.hInstance, nullptr);
    demo.virtual_label = CreateWindowExA(0, "STATIC", "Virtual grid: 1,000,000 rows computed on request",
                                         WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, demo.window, nullptr, wc.hInstance,
                                         nullptr);
    SendMessageA(demo.stored_label, WM_SETFONT, reinterpret_cast<WPARAM>(gui_font), FALSE);
    SendMessageA(demo.virtual_label, WM_SETFONT, reinterpret_cast<WPARAM>(gui_font), FALSE);

    // Made before FillStoredGrid, which hands the list to the stored grid.
    demo.images = MakeStatusImages();
    demo.stored = std::make_unique<CGridCtrl>();
    demo.virtual_grid = std::make_unique<CGridCtrl>();
    // A placeholder size; Layout gives both grids their real places straight after creation.
    const RECT initial{0, 0, 100, 100};
    if (!demo.stored->Create(WS_VISIBLE | WS_TABSTOP, initial, demo.window, kStoredGridId) ||
        !demo.virtual_grid->Create(WS_VISIBLE | WS_TABSTOP, initial, demo.window, kVirtualGridId))
        return 1;
    Layout();
    FillStoredGrid(*demo.stored);
    FillVirtualGrid(*demo.virtual_grid);
    ShowWindow(demo.window, SW_SHOWNORMAL);
    UpdateWindow(demo.window);

    int status = 0;
    if (print) {
        if (!PrintToFiles(*demo.stored, argv[2])) status = 1;
        // Destroying the window posts WM_QUIT, so the message loop below ends at once and main
        // returns the status.
        DestroyWindow(demo.window);
    } else if (shots) {
        const std::string folder = argv[2];
        // Messages are pumped, then the program waits briefly and pumps again, so painting has
        // finished before the window is captured.
        support::testing::pump_messages();
        Sleep(300);
        support::testing::pump_messages();
        if (!SavePicture(demo.window, folder + "\\grid-demo-window.bmp")) status = 1;
        if (!SavePicture(demo.stored->GetSafeHwnd(), folder + "\\stored-grid.bmp")) status = 1;
        if (!SavePicture(demo.virtual_grid->GetSafeHwnd(), folder + "\\virtual-grid.bmp")) status = 1;
        // Scrolled to the end: the last of the million rows.
        SendMessageA(demo.virtual_grid->GetSafeHwnd(), WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(demo.virtual_grid->GetSafeHwnd());
        support::testing::pump_messages();
        if (!SavePicture(demo.virtual_grid->GetSafeHwnd(), folder + "\\virtual-grid-end.bmp")) status = 1;
        // Editing as a user starts it: a click on a part number, then typing over it.
        HWND stored = demo.stored->GetSafeHwnd();
        SetFocus(stored);
        Rect cell;
        // Row 9, column 1 is a part number; the click lands on the centre of the cell's rectangle.
        if (demo.stored->GetCellRect(9, 1, cell)) {
            const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
            SendMessageA(stored, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageA(stored, WM_LBUTTONUP, 0, at);
            // Typing on the grid with a cell focused starts the editor; the characters after it
            // are sent once the editor is found.
            for (char c : std::string("P-77")) SendMessageA(stored, WM_CHAR, static_cast<WPARAM>(c), 0);
            support::testing::pump_messages();
            // The editor is found as the grid's child with id 8; when there is none, those
            // characters are skipped.
            if (HWND editor = GetDlgItem(stored, 8))
                for (char c : std::string("01")) SendMessageA(editor, WM_CHAR, static_cast<WPARAM>(c), 0);
            support::testing::pump_messages();
            if (!SavePicture(stored, folder + "\\stored-grid-editing.bmp")) status = 1;
        }
        DestroyWindow(demo.window);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Both grids go before the image list they draw from.
    demo.stored.reset();
    demo.virtual_grid.reset();
    ImageList_Destroy(demo.images);
    return status;
}
