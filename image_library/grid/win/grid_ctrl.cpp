// CGridCtrl: construction, the window class, attaching to a window, and the
// message dispatch table.
#include "image_library/grid/win/grid_ctrl.h"
#include "image_library/grid/win/grid_ctrl_interaction.h"

#include <ole2.h>

#include <cstdlib>

#include "image_library/grid/win/gdi_platform.h"
#include "support/win/guarded_entry.h"

namespace zandor::grid {

// SubclassWindow compares a window's class name against this case-insensitively, so a window made
// from a dialog template must be of this class to be taken over.
const char kGridWindowClass[] = "MFCGridCtrl";

namespace {

// The run-time class of the window side: the grid derives from it.
const RuntimeClass kGridWindowRecord{"GridWindow", 0, &GridObject::kRuntimeClass, nullptr};

// Name of the window property that holds the owning CGridCtrl pointer; FromHandle reads it, so a
// window counts as attached exactly while the property is set.
const char kOwnerProperty[] = "ZandorGridCtrl";

void ShowMessageBox(const char* text) { MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION); }
// SetGridMessageSink replaces this; passing null puts the message box back.
GridMessageSink message_sink = &ShowMessageBox;

// The module that holds this code: the window class belongs to it.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    // FROM_ADDRESS finds the module containing this function's own code, so the class is
    // registered to a DLL if the grid lives in one; UNCHANGED_REFCOUNT means nothing has to be
    // freed afterwards.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

void RegisterGridWindowClass() {
    const HINSTANCE module = ThisModule();
    WNDCLASSA existing{};
    // An existing registration for this module is kept, so constructing many grids registers the
    // class once.
    if (GetClassInfoA(module, kGridWindowClass, &existing)) return;
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // The class procedure is the default one; SubclassWindow swaps in WindowProcedure, and for
    // windows from Create this becomes previous_procedure_.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is how a window class names a system-colour brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kGridWindowClass;
    RegisterClassA(&wc);
}

}  // namespace

const RuntimeClass CGridCtrl::kRuntimeClass{"CGridCtrl", sizeof(CGridCtrl), &kGridWindowRecord,
                                            &CreateInstance<CGridCtrl>};
namespace {
const ClassRegistration kRegisterGrid(CGridCtrl::kRuntimeClass);
}  // namespace

void SetGridMessageSink(GridMessageSink sink) { message_sink = sink ? sink : &ShowMessageBox; }

namespace detail {

// GridWindowStartup is the first base of CGridCtrl, so this runs before GridController builds the
// grid's data.
GridWindowStartup::GridWindowStartup() {
    InstallGdiPlatform();
    RegisterGridWindowClass();
    // OLE stays started for the grid's life (drag and drop and the clipboard need it).
    const HRESULT started = OleInitialize(nullptr);
    // OleInitialize returns S_FALSE when OLE is already started on this thread; SUCCEEDED counts
    // that too, and the destructor balances every successful call.
    ole_started_ = SUCCEEDED(started);
    if (!ole_started_) message_sink("OLE initialization failed. Make sure that the OLE libraries are the correct version");
}

GridWindowStartup::~GridWindowStartup() {
    if (ole_started_) OleUninitialize();
}

}  // namespace detail

CGridCtrl::CGridCtrl(std::int32_t rows, std::int32_t columns, std::int32_t fixed_rows, std::int32_t fixed_columns) {
    SetWheelScrollLines(ReadWheelScrollLines());
    SetRowCount(rows);
    SetColumnCount(columns);
    SetFixedRowCount(fixed_rows);
    SetFixedColumnCount(fixed_columns);
}

CGridCtrl::~CGridCtrl() {
    // Detach runs before DestroyWindow so the messages of the destruction, WM_NCDESTROY included,
    // go to the restored procedure and not into this object as it is torn down.
    DeleteAllItems();
    if (window_) {
        HWND window = window_;
        Detach();
        DestroyWindow(window);
    }
}

std::int32_t CGridCtrl::ReadWheelScrollLines() {
    UINT lines = 0;
    if (SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
        // WHEEL_PAGESCROLL becomes -1 (a page); any other value is clamped into int32, e.g. 3
        // stays 3.
        return lines == WHEEL_PAGESCROLL ? -1 : static_cast<std::int32_t>(lines > 0x7FFFFFFFu ? 0x7FFFFFFFu : lines);
    }
    // Older systems keep it as decimal text in the registry.
    support::unique_hkey desktop;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, desktop.put()) == ERROR_SUCCESS) {
        char text[32] = {};
        // One byte is held back so the text stays zero-terminated even if the registry stored it
        // without a terminator.
        DWORD size = sizeof text - 1, type = 0;
        if (RegQueryValueExA(desktop.get(), "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(text, &end, 10);
            // end != text means at least one digit was read, e.g. "5" gives 5; empty or
            // non-numeric text falls through to the default of 3.
            if (end != text) return value > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<std::int32_t>(value);
        }
    }
    return 3;
}

// --- the window ---

bool CGridCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD extended_style) {
    if (window_) return false;
    HWND window = CreateWindowExA(extended_style, kGridWindowClass, "", style | WS_CHILD, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ThisModule(), nullptr);
    if (!window) return false;
    // A window this grid cannot take over is destroyed so no unowned grid window is left behind.
    if (!SubclassWindow(window)) {
        DestroyWindow(window);
        return false;
    }
    return true;
}

bool CGridCtrl::SubclassWindow(HWND window) {
    // A window whose property already names a grid belongs to another CGridCtrl.
    if (window_ || !window || FromHandle(window)) return false;
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, kGridWindowClass) != 0) return false;
    // The property is set before the procedure is swapped so that WindowProcedure finds the grid
    // from the first message on.
    if (!SetPropA(window, kOwnerProperty, this)) return false;
    window_ = window;
    previous_procedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CGridCtrl::WindowProcedure)));
    AfterAttach();
    return true;
}

void CGridCtrl::AfterAttach() {
    AttachInteraction();
    // The old bitmap was sized for another window; painting makes a new one.
    back_buffer_.reset();
    RefreshViewport();
    ResetScrollBars();
    InvalidateRect(window_, nullptr, TRUE);
}

void CGridCtrl::Detach() {
    if (!window_) return;
    DetachInteraction();
    // The procedure is restored before the property is removed; afterwards FromHandle returns null
    // for this window.
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_procedure_));
    RemovePropA(window_, kOwnerProperty);
    window_ = nullptr;
    previous_procedure_ = nullptr;
    back_buffer_.reset();
}

CGridCtrl* CGridCtrl::FromHandle(HWND window) {
    return window ? static_cast<CGridCtrl*>(GetPropA(window, kOwnerProperty)) : nullptr;
}

LRESULT CALLBACK CGridCtrl::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    CGridCtrl* grid = FromHandle(window);
    if (!grid) return DefWindowProcA(window, message, wparam, lparam);
    // WM_NCDESTROY is the window's last message: the previous procedure is saved before Detach
    // clears it, and the message is then passed on to it.
    if (message == WM_NCDESTROY) {
        WNDPROC previous = grid->previous_procedure_;
        support::GuardedRun([&] { grid->Detach(); });
        return CallWindowProcA(previous, window, message, wparam, lparam);
    }
    // A failure in the handling (memory included) answers as default
    // processing would; the host's process goes on.
    return support::GuardedWindowMessage(window, message, wparam, lparam,
                                         [&] { return grid->HandleMessage(message, wparam, lparam); });
}

LRESULT CGridCtrl::DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcA(previous_procedure_, window_, message, wparam, lparam);
}

LRESULT CGridCtrl::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    // Interaction handlers see every message first and can claim ones the switch below also lists.
    if (LRESULT result = 0; HandleInteractionMessage(message, wparam, lparam, result)) return result;
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBackground(reinterpret_cast<HDC>(wparam)) ? 1 : 0;
    case WM_SIZE: OnSize(); return 0;
    case WM_VSCROLL: OnScrollMessage(Axis::kVertical, LOWORD(wparam)); return 0;
    case WM_HSCROLL: OnScrollMessage(Axis::kHorizontal, LOWORD(wparam)); return 0;
    // The signed wheel delta sits in the high word; the short cast keeps its sign, e.g. 0xFF88
    // becomes -120.
    case WM_MOUSEWHEEL: OnMouseWheel(static_cast<short>(HIWORD(wparam))); return 0;
    case WM_SYSCOLORCHANGE: OnSystemColourChange(); return 0;
    // The low word of lparam is WM_SETFONT's redraw flag.
    case WM_SETFONT: SetFont(reinterpret_cast<HFONT>(wparam), LOWORD(lparam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetFont());
    default: return DefaultHandling(message, wparam, lparam);
    }
}

// --- appearance ---

void CGridCtrl::SetFont(HFONT font, bool redraw) {
    LOGFONTA record{};
    // A null handle or one GetObjectA cannot read leaves the font unchanged.
    if (!font || !GetObjectA(font, sizeof record, &record)) return;
    SetGridFont(FromLogFont(record), redraw);
}

HFONT CGridCtrl::GetFont() const {
    // Null when the default cell's font object is not a GdiFont.
    const auto* font = dynamic_cast<const GdiFont*>(GetDefaultCell(false, false)->GetFontObject());
    return font ? font->Handle() : nullptr;
}

void CGridCtrl::SetImageList(HIMAGELIST images) {
    images_ = images;
    int width = 0, height = 0;
    // Without an image list, or when its icon size cannot be read, the size is set empty.
    if (images && ImageList_GetIconSize(images, &width, &height)) {
        SetImageListSize({width, height});
    } else {
        SetImageListSize({});
    }
    Invalidate();
}

void CGridCtrl::SetRedraw(bool allow, bool reset_scroll_bars) {
    SetDrawingAllowed(allow);
    // Scroll bars are recomputed only when drawing is turned back on.
    if (allow && reset_scroll_bars) ResetScrollBars();
}

void CGridCtrl::ReportOutOfMemory() { message_sink("Out of memory."); }

}  // namespace zandor::grid
