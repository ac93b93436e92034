// grid-demo: a program that embeds the grid the way programs usually do. Its
// window holds a stored grid of a few hundred parts (fixed heading row and
// column, images, colours, a sort mark) and a virtual grid of a million rows
// whose cells the program computes on request.
//
//   grid-demo                  run interactively
//   grid-demo --shots DIR      show the window, save pictures of it and both grids as BMP files, exit
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "image_library/grid/win/gdi_platform.h"
#include "image_library/grid/win/grid_ctrl.h"
#include "support/testing/window_capture.h"
#include "support/win/unique_handle.h"

namespace {

using zandor::grid::CellRange;
using zandor::grid::CGridCtrl;
using zandor::grid::DisplayInfoRecord;

constexpr int kStoredGridId = 100;
constexpr int kVirtualGridId = 101;
constexpr int kLabelHeight = 22;

struct Demo {
    HWND window = nullptr;
    HWND stored_label = nullptr;
    HWND virtual_label = nullptr;
    std::unique_ptr<CGridCtrl> stored;
    std::unique_ptr<CGridCtrl> virtual_grid;
    HIMAGELIST images = nullptr;
};
Demo demo;

// Four 16 x 16 status images drawn here: a green, amber, red and blue disc.
HIMAGELIST MakeStatusImages() {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
    const COLORREF colours[] = {RGB(40, 160, 60), RGB(230, 160, 20), RGB(200, 40, 40), RGB(40, 90, 200)};
    support::window_dc screen(nullptr);
    for (COLORREF colour : colours) {
        support::unique_hdc memory(CreateCompatibleDC(screen.get()));
        support::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
        {
            support::select_object chosen(memory.get(), bitmap.get());
            RECT all{0, 0, 16, 16};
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

void FillStoredGrid(CGridCtrl& grid) {
    using namespace zandor::grid;
    grid.SetRedraw(false);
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
        std::snprintf(text, sizeof text, "P-%04d", 1000 + r * 7 % 9000);
        grid.SetItemText(r, 1, text);
        grid.SetItemText(r, 2, kMaterials[r % 6]);
        std::snprintf(text, sizeof text, "%d", (r * 37) % 120 + 1);
        grid.SetItemText(r, 3, text);
        grid.SetItemFormat(r, 3, format::kRight | format::kVerticalCentre | format::kSingleLine);
        std::snprintf(text, sizeof text, "%.1f", 250.0 + (r * 73) % 4000 / 3.0);
        grid.SetItemText(r, 4, text);
        grid.SetItemFormat(r, 4, format::kRight | format::kVerticalCentre | format::kSingleLine);
        const int status = (r * 5 + r / 7) % 4;
        grid.SetItemText(r, 5, kStatus[status]);
        grid.SetItemImage(r, 5, status);
        if (status == 2) grid.SetItemTextColour(r, 5, RGB(180, 0, 0));
        if (r % 10 == 0) grid.SetItemText(r, 6, "Check the drawing revision before ordering");
        if (r % 4 == 0)
            for (int c = 1; c < 7; ++c) grid.SetItemBackColour(r, c, RGB(236, 243, 252));
    }
    grid.SetItemBackColour(3, 2, RGB(255, 236, 160));
    grid.SetItemTextColour(7, 1, RGB(0, 90, 170));
    LOGFONTA bold{};
    GetObjectA(grid.GetFont(), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    const LogicalFont bold_font = FromLogFont(bold);
    grid.SetItemFont(5, 1, &bold_font);
    grid.SetImageList(demo.images);
    grid.SetColumnWidth(0, 44);
    grid.AutoSizeColumns();
    grid.SetColumnWidth(6, 230);
    grid.SetSortColumn(2);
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
        item.text = item.column < 6 ? headings[item.column] : "";
        return true;
    }
    switch (item.column) {
    case 0: std::snprintf(text, sizeof text, "%d", item.row); break;
    case 1: std::snprintf(text, sizeof text, "Item %07d", item.row); break;
    case 2: std::snprintf(text, sizeof text, "%d", (item.row * 7919) % 20001 - 10000); break;
    case 3: std::snprintf(text, sizeof text, "%+.5f", std::sin(item.row / 1000.0)); break;
    case 4: std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(item.row)); break;
    default: std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(item.row) * 2654435761u); break;
    }
    item.text = text;
    if (item.column == 2 && text[0] == '-') item.text_colour = RGB(190, 0, 0);
    if (item.column >= 2 && item.column <= 4)
        item.format = zandor::grid::format::kRight | zandor::grid::format::kVerticalCentre |
                      zandor::grid::format::kSingleLine;
    if (item.row % 5 == 0 && item.column > 0) item.back_colour = RGB(255, 250, 220);
    return true;
}

void FillVirtualGrid(CGridCtrl& grid) {
    grid.SetRedraw(false);
    grid.SetVirtualMode(true);
    grid.SetVirtualCallback(&FillVirtualCell, 0);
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
    grid.SetSelectedRange({500'003, 1, 500'005, 3});
    grid.SetFocusCell({500'003, 1});
}

void Layout() {
    RECT client;
    GetClientRect(demo.window, &client);
    const int half = client.right / 2, gap = 6;
    MoveWindow(demo.stored_label, gap, 2, half - 2 * gap, kLabelHeight - 4, TRUE);
    MoveWindow(demo.virtual_label, half + gap / 2, 2, client.right - half - gap, kLabelHeight - 4, TRUE);
    MoveWindow(demo.stored->GetSafeHwnd(), gap, kLabelHeight, half - gap - gap / 2, client.bottom - kLabelHeight - gap,
               TRUE);
    MoveWindow(demo.virtual_grid->GetSafeHwnd(), half + gap / 2, kLabelHeight, client.right - half - gap - gap / 2,
               client.bottom - kLabelHeight - gap, TRUE);
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        if (demo.stored && demo.virtual_grid) Layout();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == kStoredGridId && static_cast<int>(header->code) == zandor::grid::notify::kClick) {
            const auto* record = reinterpret_cast<const zandor::grid::GridNotifyRecord*>(lparam);
            char title[96];
            std::snprintf(title, sizeof title, "Zandor grid demo - cell %d, %d", record->row, record->column);
            SetWindowTextA(window, title);
        }
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

bool SavePicture(HWND window, const std::string& path) {
    support::testing::CapturedPixels pixels = support::testing::capture_client(window);
    const bool saved = pixels.width > 0 && pixels.save_bmp(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    const bool shots = argc >= 3 && std::string(argv[1]) == "--shots";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSA wc{};
    wc.lpfnWndProc = MainProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = "ZandorGridDemo";
    RegisterClassA(&wc);
    demo.window = CreateWindowExA(0, wc.lpszClassName, "Zandor grid demo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  20, 20, 1180, 720, nullptr, nullptr, wc.hInstance, nullptr);
    if (!demo.window) return 1;
    HFONT gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    demo.stored_label = CreateWindowExA(0, "STATIC", "Stored grid: 300 parts", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                        demo.window, nullptr, wc.hInstance, nullptr);
    demo.virtual_label = CreateWindowExA(0, "STATIC", "Virtual grid: 1,000,000 rows computed on request",
                                         WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, demo.window, nullptr, wc.hInstance,
                                         nullptr);
    SendMessageA(demo.stored_label, WM_SETFONT, reinterpret_cast<WPARAM>(gui_font), FALSE);
    SendMessageA(demo.virtual_label, WM_SETFONT, reinterpret_cast<WPARAM>(gui_font), FALSE);

    demo.images = MakeStatusImages();
    demo.stored = std::make_unique<CGridCtrl>();
    demo.virtual_grid = std::make_unique<CGridCtrl>();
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
    if (shots) {
        const std::string folder = argv[2];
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
        DestroyWindow(demo.window);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    demo.stored.reset();
    demo.virtual_grid.reset();
    ImageList_Destroy(demo.images);
    return status;
}
